"""olgui.transition: the path from one steady state to another after a
reform, as `olgui transition` computes it."""

import json

from . import _olgui
from ._economy import Economy, NotConverged, SteadyState, _value_text, _warn


class Transition:
    """A solved transition: the paths, the cohorts' gains, the record of
    the path iterations, both steady states and the document."""

    def __init__(self, core, base, reform):
        self._core = core
        self.base = SteadyState(core.base, base)
        self.reform = SteadyState(core.reform, reform)
        self._document = None

    def _doc(self):
        if self._document is None:
            self._document = json.loads(self._core.document())
        return self._document

    @staticmethod
    def _paths(p):
        import pandas as pd
        p = dict(p)
        index = pd.Index(p.pop("period"), name="period")
        return pd.DataFrame({k: [float("nan") if v is None else v for v in values]
                             for k, values in p.items()}, index=index)

    @property
    def paths(self):
        """A DataFrame by period (1 to T): the guesses, prices and
        aggregates of every period, its gap and goods market."""
        return self._paths(self._doc()["paths"])

    @staticmethod
    def _table(rows, by):
        import pandas as pd
        frame = pd.DataFrame(rows).set_index(by)
        return frame.astype(float)

    def _cohorts(self, which, by):
        return self._table(self._doc()["cohorts"][which], by)

    def _compensation(self):
        if not self._core.compensated:
            raise ValueError("transition: solved without compensate=True")
        return self._doc()["compensation"]

    @property
    def efficiency_gain(self):
        """The common gain of every cohort born from the reform on, with
        every household alive at the reform compensated (a fraction), or
        None without compensate=True."""
        if not self._core.compensated:
            return None
        gain = self._compensation()["efficiency_gain"]
        return float("nan") if gain is None else gain

    @property
    def compensation_alive(self):
        """With compensate=True, a DataFrame by age at the reform (1 to 60):
        the mean transfer of the age in period 1, its gain (cev) and share
        better off along the compensated path."""
        return self._table(self._compensation()["alive"], "age")

    @property
    def compensation_born(self):
        """With compensate=True, a DataFrame by period of birth (1 to T):
        the transfer of every period of life, its present value at birth,
        the gain (cev) and share better off along the compensated path."""
        return self._table(self._compensation()["born"], "period")

    @property
    def compensated_paths(self):
        """With compensate=True, the compensated path as `paths`, with the
        authority's debt at the start of every period."""
        return self._paths(self._compensation()["paths"])

    def compensation_csv(self):
        """compensation.csv of `olgui transition --compensate`."""
        self._compensation()
        return self._core.compensation_csv()

    @property
    def cohorts_alive(self):
        """A DataFrame by age at the reform (1 to 60): each cohort's gain in
        consumption terms (cev, a fraction), the shares of it better and
        worse off beyond the precision of the solution, and what the gain
        is made of (welfare, baseline_welfare, its consumption part and
        discounted mass)."""
        return self._cohorts("alive", "age")

    @property
    def cohorts_born(self):
        """A DataFrame by period of birth (1 to T): as cohorts_alive, of the
        newborns of each period."""
        return self._cohorts("born", "period")

    @property
    def convergence(self):
        """A DataFrame by path iteration: its gap, what decided it, the
        seconds since the start."""
        import pandas as pd
        c = self._doc()["convergence"]
        n = c["iterations_run"]
        return pd.DataFrame({"gap": c["gaps"][:n], "decided_by": c["decided_by"][:n],
                             "seconds": c["seconds"][:n]},
                            index=pd.RangeIndex(1, n + 1, name="path_iteration"))

    @property
    def converged(self):
        """The path iterations met their tolerance, and with compensate=True
        the compensated path's too (see equilibrium)."""
        return self._core.converged and (not self._core.compensated or
                                         self._core.compensation_converged)

    @property
    def equilibrium(self):
        """An equilibrium path: both steady states and the path met the
        tolerance, and the path arrived at the reform's steady state."""
        return not self._core.findings

    @property
    def findings(self):
        """The lines `olgui transition` ends with about what keeps the path
        from being an equilibrium path, in order; [] for one that is."""
        return list(self._core.findings)

    @property
    def end(self):
        """How the path iterations ended: "converged", "limit", "cycling",
        "stalled" or "floor"."""
        return self._core.end

    @property
    def compensation_end(self):
        """How the compensated path's iterations ended, None without
        compensate=True."""
        return self._core.compensation_end if self._core.compensated else None

    @property
    def verdict(self):
        """The findings as one text, a line each; "" for an equilibrium
        path."""
        return "\n".join(self._core.findings)

    def to_json(self):
        """The document transition.json of `olgui transition`."""
        return self._core.document()

    def paths_csv(self):
        """paths.csv of `olgui transition`."""
        return self._core.paths_csv()

    def cohorts_csv(self):
        """cohorts.csv of `olgui transition`."""
        return self._core.cohorts_csv()

    def __repr__(self):
        return (f"<Transition of {self._core.periods} periods: {self.end} after "
                f"{self._doc()['convergence']['iterations_run']} path iterations>")


def transition(base, reform, periods=200, start_period=1, tol=1e-6, max_iterations=500,
               update=None, assets="grid", threads=None, progress=None,
               must_converge=False, compensate=False):
    """`olgui transition` from the economy `base` to `reform` (two Economy
    objects that differ only in policy): both steady states, then the path
    of `periods` periods, the reform's policy holding from `start_period`;
    with compensate=True (`--compensate`) then the compensated path, whose
    common gain is `efficiency_gain`. `progress` is told of each steady
    state ("base", "reform"), of every path iteration ("path") and of every
    compensated one ("compensated"). `update` None: Newton's steps with
    assets="continuous", Anderson's on the grid. Returns a Transition; with
    must_converge=True, raises NotConverged when it is no equilibrium path
    (a steady state or a path missed the tolerance, or a path has not
    arrived)."""
    for role, e in (("base", base), ("reform", reform)):
        if not isinstance(e, Economy):
            raise TypeError(f"transition: the {role} is an Economy, not {type(e).__name__}")
    args = ["--periods", str(periods),
            "--from", str(start_period), "--tol", _value_text("tol", tol),
            "--max-iterations", str(max_iterations)]
    if update is not None:
        args += ["--update", str(update)]
    if assets != "grid":
        args += ["--assets", str(assets)]
    if threads is not None:
        args += ["--threads", str(threads)]
    if compensate:
        args += ["--compensate"]
    said = []
    core = _olgui.solve_transition(base._core, reform._core, (base.name, reform.name), args,
                                   progress, said)
    _warn("\n".join(said))
    result = Transition(core, base, reform)
    if must_converge and not result.equilibrium:
        raise NotConverged(result.verdict, result)
    return result
