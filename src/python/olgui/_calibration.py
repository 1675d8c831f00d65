"""olgui.calibrate: the values of some keys at which the steady state's
results meet targets, as `olgui calibrate` finds them."""

import json

from . import _olgui
from ._economy import Economy, _value_text, _warn


class Calibration:
    """A finished calibration: the values found, the economy with them and
    its steady state solved from the built-in start, every evaluation, how
    the search ended, the document."""

    def __init__(self, core, economy, steady_state):
        self._core = core
        self.economy = economy
        self.steady_state = steady_state

    @property
    def values(self):
        """The free keys' values at the closest point, under their names."""
        return dict(zip(self._core.keys, self._core.values))

    @property
    def met(self):
        """Whether the steady state at the values meets every target."""
        return self._core.met

    @property
    def end(self):
        """How the search ended: "met", "bound", "noise_floor",
        "evaluations", "singular", "failed" or "not_reproduced"."""
        return self._core.end

    @property
    def finding(self):
        """Why the search ended without meeting the targets; "" when met."""
        return self._core.finding

    @property
    def findings(self):
        """The lines `olgui calibrate` writes about the search as it goes."""
        return list(self._core.findings)

    @property
    def fit(self):
        """A DataFrame by target: wanted, reached, error (relative)."""
        import pandas as pd
        names = [t[0] for t in self._core.targets]
        return pd.DataFrame({"wanted": [t[1] for t in self._core.targets],
                             "reached": self._core.reached, "error": self._core.errors},
                            index=pd.Index(names, name="target"))

    @property
    def evaluations(self):
        """A DataFrame by evaluation (from 1): the free keys' values, the
        targets reached and their errors, the gap of its steady state,
        whether that met its tolerance, its iterations, the evaluation it
        started from (0: none) and its seconds."""
        import pandas as pd
        keys, targets = self._core.keys, [t[0] for t in self._core.targets]
        rows = []
        for free, reached, errors, gap, steady, iterations, started, seconds in \
                self._core.evaluations:
            row = dict(zip(keys, free))
            row.update(zip(targets, reached))
            row.update({f"error_{t}": e for t, e in zip(targets, errors)})
            row.update(gap=gap, steady=steady, iterations=iterations, started_from=started,
                       seconds=seconds)
            rows.append(row)
        return pd.DataFrame(rows, index=pd.RangeIndex(1, len(rows) + 1, name="evaluation"))

    def to_json(self):
        """The document calibration.json of `olgui calibrate`."""
        return self._core.document

    def __repr__(self):
        values = ", ".join(f"{k}={v!r}" for k, v in self.values.items())
        return f"<Calibration: {self.end}, {values}>"


def calibrate(economy, free, targets, tol=1e-5, max_evaluations=40, warm=True, assets="grid",
              threads=None, progress=None):
    """`olgui calibrate` on `economy`: `free` maps each key to calibrate to
    its bracket (lower, upper), `targets` each key of the results to the
    value it should take; `tol` is --target-tol, on every target's
    relative error. `progress` is told of every evaluation ("evaluation").
    Returns a Calibration, whose steady state is solved at the values
    found from the built-in start, as the command line's final run is."""
    if not isinstance(economy, Economy):
        raise TypeError(f"calibrate: the economy is an Economy, not {type(economy).__name__}")
    args = []
    for key, bracket in free.items():
        lower, upper = bracket
        args += ["--free", f"{key}={_value_text(key, lower)}:{_value_text(key, upper)}"]
    for name, wanted in targets.items():
        args += ["--target", f"{name}={_value_text(name, wanted)}"]
    args += ["--target-tol", _value_text("tol", tol), "--max-evaluations", str(max_evaluations)]
    if not warm:
        args += ["--cold"]
    if assets != "grid":
        args += ["--assets", str(assets)]
    if threads is not None:
        args += ["--threads", str(threads)]
    said = []
    core = _olgui.calibration_search(economy._core, economy.name, args, progress, said)
    _warn("\n".join(said))
    calibrated = economy.with_changes(**dict(zip(core.keys, core.values)))
    final = calibrated.solve(tol=core.steady_tolerance, update="anderson", assets=assets,
                             threads=threads)
    core.finish(final._core)
    return Calibration(core, calibrated, final)
