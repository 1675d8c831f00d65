"""A steady state solved from Python is the command line's run, bit for
bit: every number of the results document, the fingerprint, the report."""

import json

import pytest

import olgui
from conftest import EXAMPLE, body, finish_cli, results_only, run_cli, scenario, start_cli

# Python's keywords and the command line's options that ask for the same.
CASES = [
    pytest.param({}, {}, [], id="default"),
    pytest.param({"tol": 1e-8, "update": "anderson"}, {}, ["--tol", "1e-08", "--update", "anderson"],
                 id="tolerance-anderson"),
    pytest.param({"iterations": 3, "assets": "continuous"}, {},
                 ["--iterations", "3", "--assets", "continuous"], id="continuous-assets"),
    pytest.param({"iterations": 6}, {"theta": 0.65, "varb": 0.3},
                 ["--iterations", "6", "--set", "theta=0.65", "--set", "varb=0.3"],
                 id="changed-keys"),
]


@pytest.mark.parametrize("keywords,changes,options", CASES)
def test_the_solve_is_the_command_lines_run(tmp_path, keywords, changes, options):
    folder = scenario(tmp_path)
    # Both at once: the command line in its process, Python in this one.
    cli = start_cli(["--quiet", "--json", "results.json", *options], cwd=folder)
    economy = olgui.Economy.from_folder(folder)
    if changes:
        economy = economy.with_changes(**changes)
    result = economy.solve(threads=3, **keywords)  # the command line runs on 2
    finish_cli(cli)
    assert results_only(result.to_json()) == results_only((folder / "results.json").read_text())
    assert body(result.report()) == body((folder / "fa1a.txt").read_text())


def test_the_head_values_and_tables_are_the_documents(tmp_path):
    result = olgui.Economy.from_folder(scenario(tmp_path)).solve(iterations=3, threads=2)
    doc = result._doc()
    assert result.ky == doc["results"]["ky"] and result.tau == doc["results"]["tau"]
    assert list(result.profiles["wealth"]) == doc["profiles"]["wealth"]
    assert list(result.profiles["hours"][:40]) == doc["profiles"]["hours"]
    assert result.profiles["hours"][41:].isna().all()
    assert list(result.convergence["gap"]) == doc["convergence"]["gap"]
    assert list(result.convergence.index) == [1, 2, 3]


def test_a_start_from_a_steady_state_is_the_start_from_its_document(tmp_path):
    folder = scenario(tmp_path)
    run_cli(["--quiet", "--iterations", "4", "--json", "first.json"], cwd=folder)
    run_cli(["--quiet", "--tol", "1e-08", "--start", "first.json", "--json", "results.json"],
            cwd=folder)
    economy = olgui.Economy.from_folder(folder)
    first = economy.solve(iterations=4, threads=2)
    again = economy.solve(tol=1e-8, start=first, threads=2)
    # The document names the file the command line started from.
    expected = results_only((folder / "results.json").read_text()).replace(
        '"start_document": "first.json"', '"start_document": null')
    assert results_only(again.to_json()) == expected


def test_an_economy_of_values_is_the_economy_of_its_folder(tmp_path):
    folder = olgui.Economy.from_folder(scenario(tmp_path))
    values = olgui.Economy(folder.parameters, folder.profile)
    assert values.parameters == folder.parameters
    a, b = (json.loads(e.solve(iterations=2, threads=2).to_json()) for e in (folder, values))
    for part in ("results", "profiles", "distributions", "convergence"):
        assert a[part] == b[part], part


def test_an_economy_of_values_is_checked_as_its_file_would_be():
    folder = olgui.Economy.from_folder(EXAMPLE)
    with pytest.raises(olgui.InputError, match='"thet" is not a key of Parameter.txt; did you mean theta'):
        olgui.Economy(dict(folder.parameters, thet=0.5), folder.profile)
    with pytest.raises(olgui.InputError, match="^profile: value 3 is -1: the efficiency"):
        olgui.Economy(folder.parameters, [1.0, 1.0, -1.0] + [1.0] * 37)
