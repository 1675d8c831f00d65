"""A transition document (olgui transition) as its figures read it: the two
steady states, what differs between them, the paths and the cohorts."""

import math

from .documents import finite, numbers, same, scenario_line, scenario_of, value_text

# The series of the paths panel: key of `paths` (and of each steady state),
# title, axis label.
SERIES = [("r", "Interest rate", "r (rate per period)"),
          ("w", "Wage", "w (model units)"),
          ("kbar", "Capital", "capital per household\n(model units)"),
          ("nbar", "Effective labour", "nbar (efficiency units)"),
          ("lbar", "Hours of the employed", "lbar (share of time)"),
          ("tau", "Labour-income tax rate", "tau"),
          ("wmin", "Minimum income", "wmin (model units)"),
          ("pen", "Pension", "pen (model units)"),
          ("gtr", "Transfers", "gtr (model units)"),
          ("output", "Output", "Y (model units)"),
          ("cagg", "Aggregate consumption", "C (model units)")]


def gap_text(gap, tol):
    size = "undefined" if not finite(gap) else f"{gap:.1e}"
    return f"gap {size}" + (f", tolerance {tol:g}" if finite(tol) else "")


class Transition:
    """The document with what every figure of it needs."""

    def __init__(self, doc):
        self.doc = doc
        self.base, self.reform = doc["base"], doc["reform"]
        self.periods = list(range(1, int(doc["periods"]) + 1))
        self.start = int(doc.get("from", 1))
        self.paths = doc["paths"]
        self.convergence = doc.get("convergence", {})
        cohorts = doc.get("cohorts") or {}
        self.alive = cohorts.get("alive") or []
        self.born = cohorts.get("born") or []
        # The compensated path (--compensate), or None.
        self.compensation = doc.get("compensation") or None

    def folder(self, end):
        return str(end.get("folder") or ("BASE" if end is self.base else "REFORM"))

    def steady(self, end, key):
        """A steady state's value of a series, NaN where it has none."""
        v = end.get("steady_state", {}).get(key)
        return float(v) if finite(v) else math.nan

    def steady_goods_market(self, end):
        """(Y - C - del K)/Y of a steady state: the path's goods market with
        the investment that keeps its capital."""
        y, c, k = (self.steady(end, key) for key in ("output", "cagg", "knew"))
        dep = end.get("parameters", {}).get("del")
        return (y - c - dep * k) / y if finite(dep) and y != 0 else math.nan

    def series(self, key):
        """The path of a series, period 1 to T; None when the document lacks it."""
        values = self.paths.get(key)
        if not isinstance(values, list) or len(values) != len(self.periods):
            return None
        return numbers(values)

    def differing(self):
        """The parameters in which REFORM differs from BASE, in file order."""
        b, r = self.base.get("parameters", {}), self.reform.get("parameters", {})
        keys = list(b) + [k for k in r if k not in b]
        return [k for k in keys if not same(b.get(k), r.get(k))]

    def reform_text(self):
        b, r = self.base.get("parameters", {}), self.reform.get("parameters", {})
        changes = [f"{k} {value_text(b.get(k))} → {value_text(r.get(k))}"
                   for k in self.differing()]
        return ", ".join(changes) if changes else "no parameter differs"

    def timing_text(self):
        t = len(self.periods)
        if self.start > 1:
            return f"announced at period 1 for period {self.start} on, T = {t}"
        return f"unannounced, from period 1 on, T = {t}"

    def title(self):
        version = self.doc.get("program", {}).get("version", "")
        return (f"olgui {version}: transition from {self.folder(self.base)} to "
                f"{self.folder(self.reform)} ({self.reform_text()}), {self.timing_text()}")

    def subtitle(self):
        """The inputs both folders share, against the example's."""
        params = self.base.get("parameters", {})
        common = {"parameters": params, "scenario": scenario_of(params.get("scen"))}
        return scenario_line(common, skip=self.differing())

    def reported(self):
        """The path iteration whose paths the document holds, or None."""
        q = self.convergence.get("reported")
        return q if isinstance(q, int) and not isinstance(q, bool) and q >= 1 else None

    def interrupted(self):
        """The document was written before its transition ended: one still
        going, or one that was stopped (the second version says so in
        `complete`, the first only by its path iterations' end)."""
        return self.doc.get("complete") is False or self.convergence.get("end") == "running"

    def path_unconverged(self):
        """Why the path iterations are not done, or "" when they are."""
        c = self.convergence
        if c.get("converged") is not False:
            return ""
        end = c.get("end")
        how = ("interrupted, or still running" if self.interrupted()
               else end if isinstance(end, str) else "")
        head = f"path not converged ({how})" if how else "path not converged"
        return f"{head}: {gap_text(c.get('gap'), c.get('tolerance'))}"

    def not_arrived(self):
        """How far the end of the path is from REFORM's steady state, when it
        has not arrived there; "" when it has, or the document does not say."""
        a = self.doc.get("arrival") or {}
        if a.get("arrived") is not False:
            return ""
        distance = a.get("distance")
        size = f"{distance:.1e}" if finite(distance) else "undefined"
        return (f"path has not arrived at {self.folder(self.reform)}'s steady state by period "
                f"{len(self.periods)} ({a.get('decided_by', '')} {size} from it)")

    def steady_unconverged(self, end):
        c = end.get("convergence", {})
        if c.get("converged") is not False:
            return ""
        return (f"{self.folder(end)}'s steady state not converged: "
                f"{gap_text(c.get('gap'), c.get('tolerance'))}")

    def compensation_unconverged(self):
        """Why the compensated path is not an equilibrium path, or ""."""
        c = (self.compensation or {}).get("convergence") or {}
        if c.get("converged") is not False:
            return ""
        end = c.get("end")
        how = "still running" if end == "running" else end if isinstance(end, str) else ""
        head = "compensated path not converged" + (f" ({how})" if how else "")
        return f"{head}: {gap_text(c.get('gap'), c.get('tolerance'))}"

    def warning(self):
        """What did not converge, for the top of every figure; "" when all did."""
        bad = [text for text in (self.path_unconverged(), self.not_arrived(),
                                 self.steady_unconverged(self.base),
                                 self.steady_unconverged(self.reform),
                                 self.compensation_unconverged()) if text]
        if not bad:
            return ""
        return "; ".join(bad) + ": these are not the values of an equilibrium path"
