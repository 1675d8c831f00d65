"""Ctrl-C stops a solve at its next step and raises KeyboardInterrupt, and
an exception of the progress callable ends the solve; the economy solves
again as before either way."""

import os
import signal
import threading
import time

import pytest

import olgui
from conftest import SMALL, results_only, scenario


@pytest.fixture
def economy(tmp_path):
    return olgui.Economy.from_folder(scenario(tmp_path, source=SMALL))


def press_once(steps, what):
    """A thread that sends SIGINT to the process, as a terminal sends it
    while the main thread is in a solve, once a step `what` is in `steps`.
    The steps are taken by list.append, which runs no Python code, so that
    only the solve itself can see the signal."""
    def press():
        while not any(s.what == what for s in steps):
            time.sleep(0.001)
        os.kill(os.getpid(), signal.SIGINT)

    presser = threading.Thread(target=press)
    presser.start()
    return presser


def test_ctrl_c_stops_a_solve_and_leaves_the_economy_as_it_was(economy):
    alone = results_only(economy.solve(iterations=4, threads=2).to_json())
    steps = []
    presser = press_once(steps, "iteration")
    with pytest.raises(KeyboardInterrupt):
        economy.solve(iterations=400, threads=2, progress=steps.append)
    presser.join()
    assert 1 <= len(steps) < 400
    assert results_only(economy.solve(iterations=4, threads=2).to_json()) == alone


def test_an_exception_of_the_progress_callable_ends_the_solve(economy):
    steps = []

    def progress(step):
        steps.append(step.iteration)
        if step.iteration == 3:
            raise ZeroDivisionError("from the callable")

    with pytest.raises(ZeroDivisionError, match="from the callable"):
        economy.solve(iterations=10, threads=2, progress=progress)
    assert steps == [1, 2, 3]


def test_a_progress_that_is_not_callable_is_refused(economy):
    with pytest.raises(TypeError):
        economy.solve(iterations=1, progress=3)


def test_ctrl_c_stops_a_transition_within_its_path(economy):
    steps = []
    presser = press_once(steps, "path")
    with pytest.raises(KeyboardInterrupt):
        olgui.transition(economy, economy.with_changes(varb=0.3), periods=400, tol=1e-12,
                         max_iterations=2, threads=2, progress=steps.append)
    presser.join()
    # Stopped within the second path iteration, between two of its 400
    # periods, not at its end.
    assert [s.what for s in steps].count("path") == 1
