"""Solves in two Python threads at once: each gives what it gives alone,
and they run side by side, the interpreter's lock released."""

import threading

import olgui
from conftest import SMALL, results_only, scenario


def test_two_solves_at_once_give_what_each_gives_alone(tmp_path):
    economies = [olgui.Economy.from_folder(scenario(tmp_path, "a")),
                 olgui.Economy.from_folder(scenario(tmp_path, "b")).with_changes(theta=0.65)]
    alone = [results_only(e.solve(iterations=8, threads=2).to_json()) for e in economies]

    steps = []  # (which, iteration), in the order they came
    results = [None, None]
    failures = []

    def solve(i):
        try:
            results[i] = economies[i].solve(iterations=8, threads=2,
                                            progress=lambda s: steps.append((i, s.iteration)))
        except BaseException as e:  # noqa: B902 - reported below
            failures.append(e)

    threads = [threading.Thread(target=solve, args=(i,)) for i in (0, 1)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not failures
    assert [results_only(r.to_json()) for r in results] == alone
    # Side by side: each solve made iterations while the other was under way.
    order = [i for i, _ in steps]
    assert order.index(1) < len(order) - 1 - order[::-1].index(0)
    assert order.index(0) < len(order) - 1 - order[::-1].index(1)


def test_other_python_threads_run_during_a_solve(tmp_path):
    economy = olgui.Economy.from_folder(scenario(tmp_path, source=SMALL))
    ticks = []
    done = threading.Event()

    def tick():
        while not done.is_set():
            ticks.append(1)
            done.wait(0.001)

    seen = []

    def progress(step):
        seen.append(len(ticks))

    ticker = threading.Thread(target=tick)
    ticker.start()
    try:
        economy.solve(iterations=6, threads=1, progress=progress)
    finally:
        done.set()
        ticker.join()
    # The ticker went on between the iterations, while the solve held no lock.
    assert seen[-1] > seen[0]
