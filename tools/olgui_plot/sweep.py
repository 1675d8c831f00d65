"""The main results of a sweep (olgui sweep) against its swept keys."""

import csv
import math
import os

from .documents import (Unreadable, parameter_label, read_document, read_transition,
                        scenario_line, value_text)

# Column, title, axis label, and the factor a value is shown with.
METRICS = [("r", "Interest rate", "r (rate per period)", 1.0),
           ("ky", "Capital-output ratio", "k/y (periods of output)", 1.0),
           ("welfare", "Welfare of newborns", "welfare (utility, newborn mass 1/60)", 1.0),
           ("cev_vs_first", "Welfare gain against the first scenario",
            "consumption-equivalent gain (%)", 100.0),
           ("ginik", "Gini of wealth", "Gini coefficient, all households", 1.0),
           ("gap", "Gap of the iteration reported", "gap (log scale)", 1.0)]
# The unemployment rate is not among them: the transition matrix and ur
# alone set it, so its lines would lie on each other.

# Those of a sweep of transitions (olgui sweep --transition): the gains of
# the cohorts its summary holds, who is better off, and the gap of the path.
GAIN = "consumption-equivalent gain (%)"
TRANSITION_METRICS = [("cev_born_last", "Gain of the cohort born last", GAIN, 100.0),
                      ("cev_age_1", "Gain of age 1 at the reform", GAIN, 100.0),
                      ("cev_age_20", "Gain of age 20 at the reform", GAIN, 100.0),
                      ("cev_age_40", "Gain of age 40 at the reform", GAIN, 100.0),
                      ("cev_age_60", "Gain of age 60 at the reform", GAIN, 100.0),
                      ("alive_share_gaining", "Better off among those alive at the reform",
                       "share of the households (%)", 100.0),
                      ("gap", "Gap of the path", "gap (log scale)", 1.0)]

# How a point is drawn whose run (or, for a gain, either run) did not converge.
UNCONVERGED = {"marker": "o", "markersize": 9, "markerfacecolor": "none",
               "markeredgecolor": "tab:red", "markeredgewidth": 1.6, "linestyle": "none"}


def number(text):
    try:
        v = float(text)
    except (TypeError, ValueError):
        return math.nan
    return v if math.isfinite(v) else math.nan


def folder(out, index):
    return os.path.join(out, f"{int(index):04d}")


class Sweep:
    """The finished rows of OUT/summary.csv, with what the figures need."""

    def __init__(self, out):
        path = os.path.join(out, "summary.csv")
        try:
            with open(path, encoding="utf-8", newline="") as f:
                reader = csv.DictReader(f)
                header = reader.fieldnames or []
                rows = list(reader)
        except (OSError, csv.Error, UnicodeDecodeError) as e:
            raise Unreadable(f"cannot read {path}: {e}") from e
        if "index" not in header or "status" not in header:
            raise Unreadable(f"{path} is not the summary of a sweep")
        self.out = out
        # A summary of transitions says how each path ended.
        self.transitions = "verdict" in header
        keys = header[header.index("index") + 1: header.index("status")]
        # 3: finished on its best iteration without meeting its --tol.
        self.rows = [r for r in rows if r.get("status") in ("0", "3")]
        if not self.rows:
            raise Unreadable(f"{path} holds no finished scenario")
        # The keys that take more than one value: the first is the x-axis,
        # the others tell the lines apart.
        self.swept = [k for k in keys if len({r[k] for r in self.rows}) > 1] or keys[:1]
        self.columns = header
        self.first = self.document(self.rows[0])
        # The gains are against scenario 1, whatever became of it.
        self.gain_base = rows[0] if rows else None

    def metrics(self):
        return TRANSITION_METRICS if self.transitions else METRICS

    def document(self, row):
        try:
            if self.transitions:
                return read_transition(os.path.join(folder(self.out, row["index"]), "transition",
                                                    "transition.json"))
            return read_document(os.path.join(folder(self.out, row["index"]), "results.json"))
        except Unreadable:
            return None

    def values(self, key):
        """The metric of every finished row, NaN where there is none."""
        if key in self.columns:
            return [number(r[key]) for r in self.rows]
        if key == "ky":  # not a summary column: from each scenario's results
            out = []
            for r in self.rows:
                doc = self.document(r)
                out.append(number(doc["results"].get("ky")) if doc else math.nan)
            return out
        return None

    def unconverged(self, key):
        """For each row, whether the value of column `key` is not that of an
        equilibrium: its run did not converge (for a gain, or the first's)."""
        def bad(row):
            if row is not None and self.transitions:
                return row.get("verdict") != "converged"
            return row is not None and row.get("converged") == "false"
        first = key == "cev_vs_first" and bad(self.gain_base)
        return [first or bad(r) for r in self.rows]

    def tolerance(self):
        if self.first is None:
            return None
        tol = self.first.get("convergence", {}).get("tolerance")
        return tol if isinstance(tol, (int, float)) and tol > 0 else None

    def warning(self):
        """What did not converge, for the figure's title; "" when all did."""
        bad = sum(self.unconverged("gap"))
        gains = self.unconverged("cev_vs_first")
        text = ""
        if bad and self.transitions:
            text = (f"{bad} of {len(self.rows)} paths did not converge (red rings): "
                    "their gains are those of the path of the smallest gap")
        elif bad:
            text = (f"{bad} of {len(self.rows)} scenarios did not converge (red rings): "
                    "their values are not those of an equilibrium")
        if gains and gains[0] and not self.unconverged("gap")[0]:
            text += "; " if text else ""
            text += "the first scenario did not converge: every gain against it is marked"
        return text

    def title(self):
        swept = " x ".join(self.swept)
        if self.transitions:
            return (f"Transitions from one base, reforms of {swept} "
                    f"({os.path.basename(os.path.normpath(self.out))})")
        if self.first is None:
            return f"Sweep of {swept} ({os.path.basename(os.path.normpath(self.out))})"
        line = scenario_line(self.first, skip=self.swept)
        if "scen" in self.swept:  # the first scenario's tag would name one of several
            line = line.split(": ", 1)[1]
        return f"Sweep of {swept}; " + line


def draw_metric(ax, sweep, key, title, label, factor):
    """False when the sweep has no such values."""
    from .panels import tolerance_lines
    ys = sweep.values(key)
    if ys is None or not any(math.isfinite(y) for y in ys):
        return False
    xkey, others = sweep.swept[0], sweep.swept[1:]
    lines = {}
    for row, y, bad in zip(sweep.rows, ys, sweep.unconverged(key)):
        group = tuple(row[k] for k in others)
        lines.setdefault(group, []).append((number(row[xkey]), y * factor, bad))
    rings = []
    for group, points in lines.items():
        points = sorted(p for p in points if math.isfinite(p[0]))
        name = ", ".join(f"{k} = {value_text(number(v))}" for k, v in zip(others, group))
        ax.plot([p[0] for p in points], [p[1] for p in points], marker="o", markersize=4,
                label=name or None)
        rings += [(x, y) for x, y, bad in points if bad and math.isfinite(y)]
    if rings:
        ax.plot(*zip(*rings), **UNCONVERGED, label="not converged")
    if key == "gap":
        ax.set_yscale("log")
        tol = sweep.tolerance()
        tolerance_lines(ax, [tol] if tol is not None else [])
    else:
        ax.ticklabel_format(axis="y", useOffset=False)
    ax.set(xlabel=parameter_label(xkey), ylabel=label, title=title)
    if others or rings:
        ax.legend(fontsize="small")
    return True
