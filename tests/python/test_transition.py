"""olgui.transition is `olgui transition`: the same document and paths, bit
for bit, its steady states those of the document, and a reform that
changes nothing leaves every period where the base is."""

import json

import pytest

import olgui
from conftest import SMALL, results_only, run_cli, scenario


def without_run(text):
    """A transition document without its clock, its command line and the
    names of the two economies, in the ends and in the findings."""
    d = json.loads(text)
    d.pop("elapsed_seconds")
    d.pop("command_line")
    d["findings"] = len(d["findings"])
    d["convergence"].pop("seconds")
    for end in ("base", "reform"):
        d[end].pop("folder")
        d[end]["inputs"]["parameters"].pop("file")
    return d


@pytest.fixture(scope="module")
def small_pair(tmp_path_factory):
    root = tmp_path_factory.mktemp("transition")
    base = scenario(root, "base", SMALL, theta=0.5)
    reform = scenario(root, "reform", SMALL, theta=0.5, varb=0.38)
    return root, base, reform


OPTIONS = [
    pytest.param({}, [], id="anderson"),
    pytest.param({"update": "damped", "max_iterations": 4, "start_period": 3},
                 ["--update", "damped", "--max-iterations", "4", "--from", "3"],
                 id="damped-announced"),
]


@pytest.mark.parametrize("keywords,options", OPTIONS)
def test_the_transition_is_the_command_lines(small_pair, keywords, options):
    root, base, reform = small_pair
    out = root / ("out" + "".join(options))
    run_cli(["transition", "base", "reform", "-o", str(out), "--periods", "30", "--tol", "1e-07",
             *options], cwd=root, expect=(0, 3))
    path = olgui.transition(olgui.Economy.from_folder(base), olgui.Economy.from_folder(reform),
                            periods=30, tol=1e-7, threads=2, **keywords)
    assert without_run(path.to_json()) == without_run((out / "transition.json").read_text())
    assert path.paths_csv() == (out / "paths.csv").read_text()
    assert path.cohorts_csv() == (out / "cohorts.csv").read_text()
    d = json.loads(path.to_json())
    assert path.base.knew == d["base"]["steady_state"]["knew"]
    assert path.reform.r == d["reform"]["steady_state"]["r"]
    assert list(path.paths["kbar"]) == d["paths"]["kbar"]
    assert list(path.cohorts_alive.index) == list(range(1, 61))
    assert list(path.cohorts_born["cev"]) == [c["cev"] for c in d["cohorts"]["born"]]


def test_a_reform_that_changes_nothing_leaves_every_period_at_the_base(small_pair):
    _, base, _ = small_pair
    economy = olgui.Economy.from_folder(base)
    steps = []
    path = olgui.transition(economy, economy, periods=20, tol=1e-9, threads=2,
                            progress=lambda s: steps.append(s.what))
    assert path.converged and path.equilibrium and path.verdict == "" and path.findings == []
    assert steps[:2] == ["base", "reform"] and set(steps[2:]) == {"path"}
    assert (path.paths["kbar"] / path.base.kbar - 1).abs().max() < 1e-7
    assert path.cohorts_alive["cev"].abs().max() < 1e-8
    assert results_only(path.base.to_json()) == results_only(path.reform.to_json())


def test_a_missed_tolerance_raises_only_when_asked_for(small_pair):
    root, base, reform = small_pair
    pair = olgui.Economy.from_folder(base), olgui.Economy.from_folder(reform)
    missed = olgui.transition(*pair, periods=30, tol=1e-12, max_iterations=2, threads=2)
    assert not missed.converged and missed.end == "limit"
    cli = run_cli(["transition", str(base), str(reform), "-o", str(root / "missed"), "--periods", "30",
                   "--tol", "1e-12", "--max-iterations", "2"], cwd=root, expect=(3,))
    said = ["olgui: " + line.replace("the results hold", "the files hold")
            for line in missed.findings]
    assert not missed.equilibrium and said
    assert said == cli.stderr.strip().splitlines()[-len(said):]
    with pytest.raises(olgui.NotConverged):
        olgui.transition(*pair, periods=30, tol=1e-12, max_iterations=2, threads=2,
                         must_converge=True)


def test_economies_that_differ_in_more_than_policy_are_refused(small_pair):
    _, base, _ = small_pair
    economy = olgui.Economy.from_folder(base)
    with pytest.raises(olgui.InputError, match="nk"):
        olgui.transition(economy, economy.with_changes(nk=20), periods=10)


def test_compensate_is_the_command_lines_compensation(small_pair):
    root, base, reform = small_pair
    out = root / "compensated"
    options = ["--periods", "30", "--tol", "1e-07", "--max-iterations", "8"]
    run_cli(["transition", "base", "reform", "-o", str(out), "--compensate", *options], cwd=root,
            expect=(0, 3))
    pair = olgui.Economy.from_folder(base), olgui.Economy.from_folder(reform)
    steps = []
    path = olgui.transition(*pair, periods=30, tol=1e-7, max_iterations=8, threads=2,
                            compensate=True, progress=lambda s: steps.append(s.what))
    document = without_run(path.to_json())
    document["compensation"]["convergence"].pop("seconds")
    cli = without_run((out / "transition.json").read_text())
    cli["compensation"]["convergence"].pop("seconds")
    assert document == cli
    assert path.compensation_csv() == (out / "compensation.csv").read_text()
    d = json.loads(path.to_json())["compensation"]
    assert path.efficiency_gain == d["efficiency_gain"]
    assert list(path.compensation_alive["transfer"]) == [a["transfer"] for a in d["alive"]]
    assert list(path.compensation_born.index) == list(range(1, 31))
    assert list(path.compensated_paths["debt"]) == d["debt"]
    assert "compensated" in steps and steps[-1] == "compensated"
    assert path.compensation_end in ("converged", "limit", "cycling", "stalled")
    plain = olgui.transition(*pair, periods=30, tol=1e-7, max_iterations=8, threads=2)
    assert plain.efficiency_gain is None and plain.compensation_end is None
    with pytest.raises(ValueError, match="compensate=True"):
        plain.compensation_born
