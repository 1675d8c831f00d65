"""Ctrl-C stops a solve at its next step and raises KeyboardInterrupt, and
an exception of the progress callable ends the solve; the economy solves
again as before either way."""

import os
import signal
import threading

import pytest

import olgui
from conftest import SMALL, results_only, scenario


@pytest.fixture
def economy(tmp_path):
    return olgui.Economy.from_folder(scenario(tmp_path, source=SMALL))


def test_ctrl_c_stops_a_solve_and_leaves_the_economy_as_it_was(economy):
    alone = results_only(economy.solve(iterations=4, threads=2).to_json())
    first = threading.Event()
    steps = []

    def progress(step):
        steps.append(step.iteration)
        first.set()

    # SIGINT from elsewhere once the first iteration is done, as a terminal
    # sends it while the main thread is inside the solve.
    def press():
        first.wait()
        os.kill(os.getpid(), signal.SIGINT)

    presser = threading.Thread(target=press)
    presser.start()
    with pytest.raises(KeyboardInterrupt):
        economy.solve(iterations=400, threads=2, progress=progress)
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
