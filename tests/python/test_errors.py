"""What the command line refuses, Python refuses with the same message, as
an InputError, before any computation; NotConverged only when asked for."""

import pytest

import olgui
from conftest import run_cli, scenario


def cli_message(folder, options):
    """The command line's one line about `options`, without its name."""
    done = run_cli(["--quiet", *options], cwd=folder, expect=(2, 3))
    lines = [l for l in done.stderr.splitlines() if not l.startswith("olgui: warning:")]
    line = lines[-1]
    assert line.startswith("olgui: ")
    line = line[len("olgui: "):]
    return line.split(" (see olgui --help)")[0]


BAD_CHANGES = [
    pytest.param({"theta": "x"}, ["--set", "theta=x"], id="not-a-number"),
    pytest.param({"thet": 0.5}, ["--set", "thet=0.5"], id="no-such-key"),
    pytest.param({"nk": 1}, ["--set", "nk=1"], id="grid-of-one-point"),
    pytest.param({"theta": "0.5,0.6"}, ["--set", "theta=0.5,0.6"], id="two-items"),
]


@pytest.mark.parametrize("changes,options", BAD_CHANGES)
def test_a_bad_change_raises_the_command_lines_message(tmp_path, changes, options):
    folder = scenario(tmp_path)
    with pytest.raises(olgui.InputError) as raised:
        olgui.Economy.from_folder(folder).with_changes(**changes)
    assert str(raised.value) == cli_message(folder, options)


def test_a_negative_productivity_raises_the_command_lines_message(tmp_path):
    folder = scenario(tmp_path)
    profile = folder / "germanprod.txt"
    numbers = profile.read_text().split()
    numbers[6] = "-" + numbers[6]
    profile.write_text("\n".join(numbers) + "\n")
    with pytest.raises(olgui.InputError) as raised:
        olgui.Economy.from_folder(folder)
    assert str(raised.value) == cli_message(folder, [])


BAD_OPTIONS = [
    pytest.param({"update": "newton"}, ["--update", "newton"], id="update"),
    pytest.param({"iterations": 0}, ["--iterations", "0"], id="iterations"),
    pytest.param({"tol": 1e-8, "iterations": 5}, ["--tol", "1e-08", "--iterations", "5"],
                 id="tolerance-and-count"),
    pytest.param({"threads": 0}, ["--threads", "0"], id="threads"),
    pytest.param({"start": "nowhere.json"}, ["--start", "nowhere.json"], id="start"),
]


@pytest.mark.parametrize("keywords,options", BAD_OPTIONS)
def test_a_bad_option_raises_the_command_lines_message(tmp_path, monkeypatch, keywords, options):
    folder = scenario(tmp_path)
    monkeypatch.chdir(folder)
    with pytest.raises(olgui.InputError) as raised:
        olgui.Economy.from_folder(folder).solve(**keywords)
    assert str(raised.value) == cli_message(folder, options)


def test_not_converged_is_raised_only_when_asked_for(tmp_path):
    folder = scenario(tmp_path)
    economy = olgui.Economy.from_folder(folder)
    missed = economy.solve(tol=1e-15, max_iterations=2, threads=2)
    assert not missed.converged and missed.end == "limit"
    assert missed.verdict == cli_message(folder, ["--tol", "1e-15", "--max-iterations", "2"])
    with pytest.raises(olgui.NotConverged) as raised:
        economy.solve(tol=1e-15, max_iterations=2, threads=2, must_converge=True)
    assert str(raised.value) == missed.verdict
    assert raised.value.result.to_json() is not None


def test_a_value_out_of_its_usual_range_warns_as_the_command_line_does(tmp_path):
    folder = scenario(tmp_path)
    done = run_cli(["--quiet", "--iterations", "1", "--set", "theta=-1"], cwd=folder,
                   expect=(0, 1, 3))
    said = [l[len("olgui: warning: "):] for l in done.stderr.splitlines()
            if "usual range" in l]
    with pytest.warns(olgui.InputWarning) as caught:
        olgui.Economy.from_folder(folder).with_changes(theta=-1)
    assert [str(w.message) for w in caught if "usual range" in str(w.message)] == said


def test_a_start_from_other_grids_is_refused_as_the_command_line_refuses_it(tmp_path):
    economy = olgui.Economy.from_folder(scenario(tmp_path))
    coarse = economy.with_changes(nk=50).solve(iterations=1, threads=2)
    with pytest.raises(olgui.InputError,
                       match=r"^--start \(a SteadyState\): was solved with nk = 50, this run has "
                             r"nk = 100; a start must come from the same grids and scenario$"):
        economy.solve(start=coarse)
