"""olgui.calibrate is `olgui calibrate`: the same search, document and
final steady state, and the same refusals."""

import json
import os

import pytest

import olgui
from conftest import SOURCE, run_cli, scenario

SMALL_GRID = os.path.join(SOURCE, "tests", "data", "small")


def without_run(text):
    """A calibration document without its clocks, its command line, the
    name of its input and the digests of the files the command line wrote
    beside it (Python writes none)."""
    d = json.loads(text)
    for key in ("elapsed_seconds", "command_line", "input"):
        d.pop(key)
    d.pop("files", None)
    d["final_run"].pop("seconds")
    for e in d["evaluations"]:
        e.pop("seconds")
    return d


CASES = [
    pytest.param({"b": (0.97, 0.995)}, {"ky": 4.3}, ["--free", "b=0.97:0.995", "--target", "ky=4.3"],
                 id="met"),
    pytest.param({"b": (0.97, 0.975)}, {"ky": 4.3}, ["--free", "b=0.97:0.975", "--target", "ky=4.3"],
                 id="beyond-the-bracket"),
]


@pytest.mark.parametrize("free,targets,options", CASES)
def test_the_calibration_is_the_command_lines(tmp_path, free, targets, options):
    folder = scenario(tmp_path, source=SMALL_GRID)
    run_cli(["calibrate", *options, "--target-tol", "1e-3", "--threads", "2"], cwd=folder,
            expect=(0, 3))
    found = olgui.calibrate(olgui.Economy.from_folder(folder), free=free, targets=targets,
                            tol=1e-3, threads=2)
    cli = (folder / "calibrated" / "calibration.json").read_text()
    assert without_run(found.to_json()) == without_run(cli)
    d = json.loads(cli)
    assert found.values == {f["key"]: f["value"] for f in d["free"]}
    assert found.met == d["converged"] and found.end == d["end"]
    final = json.loads((folder / "calibrated" / "results.json").read_text())
    assert json.loads(found.steady_state.to_json())["results"] == final["results"]
    assert found.economy.parameters["b"] == found.values["b"]
    assert list(found.evaluations["b"]) == [e["free"][0] for e in d["evaluations"]]


REFUSED = [
    pytest.param({"b": (0.97, 0.995)}, {"k/y": 4.3}, ["--free", "b=0.97:0.995", "--target", "k/y=4.3"],
                 id="no-result"),
    pytest.param({"ur": (0.05, 1.5)}, {"ky": 4.3}, ["--free", "ur=0.05:1.5", "--target", "ky=4.3"],
                 id="a-bracket-beyond-the-keys-values"),
]


@pytest.mark.parametrize("free,targets,options", REFUSED)
def test_a_refusal_is_the_command_lines_and_comes_before_any_solve(tmp_path, free, targets, options):
    folder = scenario(tmp_path, source=SMALL_GRID)
    cli = run_cli(["calibrate", *options], cwd=folder, expect=(2,))
    told = []
    with pytest.raises(olgui.InputError) as raised:
        olgui.calibrate(olgui.Economy.from_folder(folder), free=free, targets=targets,
                        progress=told.append)
    assert "olgui: " + str(raised.value) == cli.stderr.strip()
    assert told == []
