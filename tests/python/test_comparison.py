"""olgui.compare of two steady states is `olgui compare` of their results
documents: the same table, gain and inputs that differ."""

import json
import os
import subprocess

import pytest

import olgui
from conftest import OLGUI, SMALL, run_cli, scenario


@pytest.fixture
def pair(tmp_path):
    """Base and reform solved by the command line and by Python alike."""
    base, reform = scenario(tmp_path, "base", SMALL), scenario(tmp_path, "reform", SMALL, varb=0.3)
    for folder in (base, reform):
        run_cli(["--quiet", "--iterations", "4", "--json", "results.json"], cwd=folder)
    solved = [olgui.Economy.from_folder(f).solve(iterations=4, threads=2) for f in (base, reform)]
    return base, reform, solved


def without_sources(text):
    """A comparison without its sources' names: a solved steady state is
    named by its economy's folder, a document by its file."""
    d = json.loads(text)
    d.pop("base"), d.pop("reform")
    d["warnings"] = [w.replace("/results.json", "") for w in d["warnings"]]
    return d


@pytest.mark.filterwarnings("ignore:.*did not converge")
def test_the_comparison_is_the_command_lines(pair):
    base, reform, (b, r) = pair
    cli = run_cli(["compare", str(base), str(reform), "--json"], cwd=base)
    ours = olgui.compare(b, r)
    assert without_sources(ours.to_json()) == without_sources(cli.stdout)
    assert ours.gain == json.loads(cli.stdout)["cev"]
    assert list(ours.differing.index) == ["varb"]
    assert ours.table.loc["knew", "base"] == b.knew and ours.table.loc["knew", "reform"] == r.knew


@pytest.mark.filterwarnings("ignore:.*did not converge")
def test_documents_and_steady_states_compare_alike(pair):
    base, reform, (b, r) = pair
    from_files = olgui.compare(base / "results.json", reform)
    assert without_sources(from_files.to_json()) == without_sources(olgui.compare(b, r).to_json())


def test_economies_on_other_grids_are_refused_with_the_command_lines_message(tmp_path, pair):
    base, _, (b, _) = pair
    other = scenario(tmp_path, "other", SMALL, nk=20)
    run_cli(["--quiet", "--iterations", "1", "--json", "results.json"], cwd=other)
    cli = run_cli(["compare", str(base), str(other)], cwd=base, expect=(2,))
    with pytest.raises(olgui.InputError) as raised:
        olgui.compare(b, other)
    assert "olgui: " + str(raised.value) == cli.stderr.strip().replace("base/results.json", "base")


def test_a_written_steady_state_is_a_run_folder_for_compare_and_the_plots(tmp_path, pair):
    base, _, (b, _) = pair
    written = tmp_path / "written"
    written.mkdir()
    b.write(written)
    # Its report is the one its document names, so compare says nothing of it.
    cli = run_cli(["compare", str(base), str(written), "--json"], cwd=base)
    assert not [w for w in json.loads(cli.stdout)["warnings"] if "report" in w]
    assert json.loads(cli.stdout)["cev"] == 0
    plot = os.path.join(os.path.dirname(OLGUI), "olgui-plot")
    done = subprocess.run([plot, str(written / "results.json")], capture_output=True, text=True,
                          env=dict(os.environ, MPLBACKEND="Agg"))
    assert done.returncode == 0, done.stderr
    assert (written / "figures" / "sheet.png").stat().st_size > 0
