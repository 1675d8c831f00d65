"""The panels of a transition: the paths against both steady states, the
gain of every cohort, the convergence of the path, the goods market and
gap of every period, and of a compensated path its transfers, debt and
efficiency gain. Each takes the figure, the place of the panel in it and
the Transition (transition.py)."""

import math

from .documents import finite, numbers
from .panels import NOTE, keep_below, tolerance_lines, widen_if_flat
from .transition import SERIES

PATH = {"color": "black", "linewidth": 1.5}
# The steady states' lines over the path, so that where the path reaches
# one the line still shows.
BASE = {"color": "tab:blue", "linestyle": "--", "linewidth": 1.2, "zorder": 3}
REFORM = {"color": "tab:orange", "linestyle": "-.", "linewidth": 1.4, "zorder": 3}
KNEW = {"color": "tab:purple", "linestyle": ":", "linewidth": 1.6}
START = {"color": "tab:green", "linestyle": ":", "linewidth": 1.3}
BEFORE = {"marker": "o", "markersize": 5, "color": "tab:blue", "linestyle": "none"}
ALIVE, BORN = "tab:blue", "tab:orange"


def steady_lines(ax, tr, base, reform):
    """BASE's and REFORM's value across the whole axis; the mark of the
    period the reform holds from, when it is announced."""
    if math.isfinite(base):
        ax.axhline(base, **BASE)
    if math.isfinite(reform):
        ax.axhline(reform, **REFORM)
    if tr.start > 1:
        ax.axvline(tr.start, **START)


def period_axis(ax, tr, label=True):
    ax.set_xlim(-0.02 * len(tr.periods), len(tr.periods) * 1.02)
    if label:
        ax.set_xlabel("period")


def draw_series(ax, tr, key, title, ylabel):
    values = tr.series(key)
    base, reform = tr.steady(tr.base, key), tr.steady(tr.reform, key)
    ax.set(title=title, ylabel=ylabel)
    period_axis(ax, tr)
    if values is None:
        ax.text(0.5, 0.5, f"{key}: not in the document", ha="center",
                transform=ax.transAxes, **NOTE)
        return
    steady_lines(ax, tr, base, reform)
    # Until period 1 the economy is in BASE's steady state.
    ax.plot([0], [base], **BEFORE)
    ax.plot(tr.periods, values, **PATH)
    every = values + [base, reform]
    if key == "kbar" and tr.series("knew") is not None:
        ax.plot(tr.periods, tr.series("knew"), **KNEW)
        every += tr.series("knew")
    ax.ticklabel_format(axis="y", useOffset=False)
    widen_if_flat(ax, every)


def paths_key(ax, tr):
    from matplotlib.lines import Line2D
    ax.axis("off")
    handles = [Line2D([], [], **PATH), Line2D([], [], **KNEW), Line2D([], [], **BEFORE),
               Line2D([], [], **BASE), Line2D([], [], **REFORM)]
    labels = ["the path, period 1 to T",
              "Capital: knew, implied by the\nsavings (solid: kbar, the guess)",
              "period 0: before the reform", f"steady state of BASE\n({tr.folder(tr.base)})",
              f"steady state of REFORM\n({tr.folder(tr.reform)})"]
    if tr.start > 1:
        handles.append(Line2D([], [], **START))
        labels.append(f"REFORM's policy from\nperiod {tr.start} on")
    ax.legend(handles, labels, loc="center", fontsize="small", frameon=False)


def panel_paths(fig, cells, tr):
    """The series, one in each of the twelve cells but the last, which
    holds the key."""
    cells = list(cells)
    for place, (key, title, ylabel) in zip(cells, SERIES):
        draw_series(fig.add_subplot(place), tr, key, title, ylabel)
    paths_key(fig.add_subplot(cells[len(SERIES)]), tr)


def cohort_values(entries, at, key="cev", factor=100.0):
    """(x, y) of the cohorts, y NaN where the document holds null."""
    xs, ys = [], []
    for e in entries:
        v = e.get(key)
        xs.append(at(e))
        ys.append(factor * v if finite(v) else math.nan)
    return xs, ys


def age_at_reform_axis(ax):
    # A cohort of age a at the reform was born in period 2 - a.
    top = ax.secondary_xaxis("top", functions=(lambda x: 2 - x, lambda a: 2 - a))
    top.set_ticks([60, 40, 20, 1])
    top.set_xlabel("age at the reform", fontsize="small")
    top.tick_params(labelsize="small")


def panel_cohorts(fig, spec, tr):
    title = "Who gains: consumption-equivalent gain by cohort"
    if not tr.alive and not tr.born:
        ax = fig.add_subplot(spec)
        ax.axis("off")
        ax.set_title(title)
        ax.text(0.5, 0.5, "no cohort gains in the document", ha="center", va="center",
                transform=ax.transAxes, **NOTE)
        return
    if tr.alive:
        top, strip = spec.subgridspec(2, 1, height_ratios=(2.6, 1), hspace=0.08)
        ax = fig.add_subplot(top)
    else:
        ax = fig.add_subplot(spec)
    undefined, drawn = [], []
    for entries, at, colour, name in (
            (tr.alive, lambda e: 2 - e["age"], ALIVE, "alive at the reform (by age, top axis)"),
            (tr.born, lambda e: e["period"], BORN, "born in period 1 to T")):
        if not entries:
            continue
        xs, ys = cohort_values(entries, at)
        ax.plot(xs, ys, color=colour, marker="o", markersize=2.5, linewidth=1.2, label=name)
        undefined += [x for x, y in zip(xs, ys) if math.isnan(y)]
        drawn += zip(xs, ys)
    ax.axhline(0, color="0.3", linewidth=0.8)
    if tr.start > 1:
        ax.axvline(tr.start, **START)
    ax.set(title=title, ylabel="gain (% of consumption)")
    if tr.alive:
        age_at_reform_axis(ax)
    handles, labels = ax.get_legend_handles_labels()
    if undefined:
        from matplotlib.lines import Line2D
        handles.append(Line2D([], [], linestyle="none"))
        labels.append(f"gaps: gain undefined for {len(undefined)} "
                      f"cohort{'s' if len(undefined) > 1 else ''}")
    keep_below(ax, ax.legend(handles, labels, fontsize="small", loc="upper right"), drawn)
    xlabel = "period of birth" + (" (alive at the reform: 2 − age)" if tr.alive else "")
    if not tr.alive:
        ax.set_xlabel(xlabel)
        return
    ax.tick_params(labelbottom=False)
    share = fig.add_subplot(strip, sharex=ax)
    xs, ys = cohort_values(tr.alive, lambda e: 2 - e["age"], "share_gaining")
    share.bar(xs, ys, width=0.8, color=ALIVE, alpha=0.6)
    share.set(ylim=(0, 100), ylabel="better off\n(% of cohort)", xlabel=xlabel)
    share.set_yticks([0, 50, 100])


def panel_convergence(fig, spec, tr):
    ax = fig.add_subplot(spec)
    conv = tr.convergence
    points = [(i, g) for i, g in enumerate(numbers(conv.get("gaps") or []), start=1) if g > 0]
    if points:
        ax.plot(*zip(*points), marker="o", markersize=3, color="tab:brown")
    ax.set_yscale("log")
    tol = conv.get("tolerance")
    tolerances = [tol] if finite(tol) and tol > 0 else []
    tolerance_lines(ax, tolerances)
    q = tr.reported()
    reported = dict(points).get(q)
    if reported is not None:
        decided = conv.get("decided_by") or []
        by = (f"\nlargest: {decided[q - 1]}".replace(" of period", ",\nperiod")
              if len(decided) >= q and decided[q - 1] else "")
        if tr.path_unconverged():
            ax.plot([q], [reported], "X", color="tab:red", markersize=9,
                    label=f"iteration {q} reported\n(not converged){by}")
        else:
            ax.plot([q], [reported], "o", color="black", markersize=8, markerfacecolor="none",
                    label=f"iteration {q} reported{by}")
    ax.xaxis.get_major_locator().set_params(integer=True)
    ax.set(title="Convergence of the path", xlabel="path iteration",
           ylabel="gap of the path iteration (log scale)")
    if reported is not None:
        # A segment between two iterations reaches up to its higher end.
        every = points + [(x, max(g, h)) for (x0, g), (x1, h) in zip(points, points[1:])
                          for x in (x0, x1)]
        every += [(x, t) for t in tolerances for x, _ in points]
        keep_below(ax, ax.legend(fontsize="small", loc="upper right"), every)


def panel_goods_market(fig, spec, tr):
    """The goods market of every period over the gap of every period."""
    top, bottom = spec.subgridspec(2, 1, height_ratios=(1.4, 1), hspace=0.08)
    ax = fig.add_subplot(top)
    ax.set(title="Goods market and gap by period", ylabel="(Y − C − I)/Y\n(% of output)")
    period_axis(ax, tr, label=False)
    market = tr.series("goods_market")
    if market is not None:
        base, reform = (100 * tr.steady_goods_market(end) for end in (tr.base, tr.reform))
        steady_lines(ax, tr, base, reform)
        values = [100 * v for v in market]
        ax.plot(tr.periods, values, **PATH)
        ax.ticklabel_format(axis="y", useOffset=False)
        widen_if_flat(ax, values + [base, reform])
        from matplotlib.lines import Line2D
        legend = ax.legend([Line2D([], [], **PATH), Line2D([], [], **BASE),
                            Line2D([], [], **REFORM)],
                           ["the path", "BASE's steady state", "REFORM's steady state"],
                           fontsize="small", loc="upper right")
        keep_below(ax, legend, list(zip(tr.periods, values)))
    ax.tick_params(labelbottom=False)
    low = fig.add_subplot(bottom, sharex=ax)
    gap = tr.series("gap")
    if gap is None:
        low.text(0.5, 0.5, "no gap by period in the document", ha="center",
                 transform=low.transAxes, **NOTE)
    else:
        points = [(t, g) for t, g in zip(tr.periods, gap) if g > 0]
        if points:
            low.plot(*zip(*points), color="tab:brown", linewidth=1.2)
        low.set_yscale("log")
        tol = tr.convergence.get("tolerance")
        tolerance_lines(low, [tol] if finite(tol) and tol > 0 else [])
    if tr.start > 1:
        low.axvline(tr.start, **START)
    low.set(xlabel="period", ylabel="gap of the period\n(log scale)")


EFFICIENCY = {"color": "tab:red", "linestyle": "--", "linewidth": 1.4}
DEBT = {"color": "tab:brown", "linewidth": 1.5}


def panel_compensation(fig, spec, tr):
    """The compensated path (--compensate): what every cohort is paid, the
    authority's debt, and the common gain beside the uncompensated ones."""
    c = tr.compensation
    left, middle, right = spec.subgridspec(1, 3, width_ratios=(1.4, 1, 1.4), wspace=0.3)
    ax = fig.add_subplot(left)
    drawn = []
    for entries, at, key, colour, name in (
            (c.get("alive") or [], lambda e: 2 - e["age"], "transfer", ALIVE,
             "alive at the reform: paid in period 1\n(mean over the age's households)"),
            (c.get("born") or [], lambda e: e["period"], "present_value", BORN,
             "born in period 1 to T: present value\nat birth of every period's transfer")):
        xs, ys = cohort_values(entries, at, key, factor=1.0)
        ax.plot(xs, ys, color=colour, marker="o", markersize=2.5, linewidth=1.2, label=name)
        drawn += zip(xs, ys)
    ax.axhline(0, color="0.3", linewidth=0.8)
    ax.set(title="Compensating transfers by cohort", xlabel="period of birth (alive: 2 − age)",
           ylabel="transfer per household\n(model units)")
    keep_below(ax, ax.legend(fontsize="small", loc="upper right"), drawn)

    ax = fig.add_subplot(middle)
    debt = numbers(c.get("debt") or [])
    periods = list(range(1, len(debt) + 1))
    ax.plot(periods, debt, **DEBT, label="the authority's debt, period 1 to T")
    long_run = (c.get("long_run") or {}).get("debt")
    if finite(long_run):
        ax.axhline(long_run, **REFORM, label="carried into the long run")
    ax.set(title="Debt of the authority", xlabel="period",
           ylabel="debt at the start of the period\n(model units)")
    period_axis(ax, tr)
    keep_below(ax, ax.legend(fontsize="small", loc="lower right"), list(zip(periods, debt)))

    ax = fig.add_subplot(right)
    drawn = []
    for entries, at, colour, name in (
            (tr.alive, lambda e: 2 - e["age"], ALIVE, "alive at the reform, uncompensated"),
            (tr.born, lambda e: e["period"], BORN, "born in period 1 to T, uncompensated")):
        xs, ys = cohort_values(entries, at)
        ax.plot(xs, ys, color=colour, marker="o", markersize=2, linewidth=1.0, label=name)
        drawn += zip(xs, ys)
    gain = c.get("efficiency_gain")
    if finite(gain):
        ax.axhline(100 * gain, **EFFICIENCY,
                   label=f"efficiency gain {100 * gain:+.2f} %: every cohort\nborn, with those "
                         "alive at the reform compensated")
    ax.axhline(0, color="0.3", linewidth=0.8)
    ax.set(title="Efficiency apart from redistribution", xlabel="period of birth (alive: 2 − age)",
           ylabel="gain (% of consumption)")
    keep_below(ax, ax.legend(fontsize="small", loc="lower right"), drawn)


# Each panel on its own: (name, the function, the size of its figure); the
# paths take twelve cells, the others one; the compensation only where the
# document has one.
PANELS = [("paths", panel_paths, (16, 10.5)), ("cohorts", panel_cohorts, (9, 6.6)),
          ("convergence", panel_convergence, (7.2, 5.6)),
          ("goods_market", panel_goods_market, (7.2, 6.6))]
COMPENSATION = ("compensation", panel_compensation, (16, 5.6))
