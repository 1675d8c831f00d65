"""The panels of one results document, or of several laid over each other.

Every panel takes the axes and a list of runs; a run is a document with the
colour and the legend name it is drawn with (name None when it is alone).
"""

import math

from .documents import NAGES, NW, PRODUCTIVITY, finite, not_converged_text, numbers, wrap

RUN_COLOURS = ["tab:blue", "tab:orange", "tab:green", "tab:red", "tab:purple",
               "tab:brown", "tab:pink", "tab:olive", "tab:cyan", "tab:grey"]
RUN_DASHES = ["-", "--", ":", "-."]
STATE_STYLES = [("tab:blue", "-", "o"), ("tab:orange", "--", "s"),
                ("tab:green", "-.", "^"), ("tab:red", ":", "D")]
NOTE = {"fontsize": "small", "color": "0.3"}


class Run:
    """A document as it is drawn: its colour, its legend name (None when it is
    alone), and why its values are not an equilibrium's ("" when they are)."""

    def __init__(self, doc, name=None, colour=None):
        self.doc, self.colour = doc, colour
        self.unconverged = not_converged_text(doc)
        self.name = f"{name} (not converged)" if name and self.unconverged else name
        self.gain = None  # the text of its gain against the first run, when there is one


def alone(runs):
    return len(runs) == 1 and runs[0].name is None


def age_axis(ax, note=True):
    ax.set_xlim(0.5, NAGES + 0.5)
    ax.axvspan(NW + 0.5, NAGES + 0.5, color="0.93", zorder=0)
    ax.axvline(NW + 0.5, color="0.45", linewidth=0.8, linestyle=":")
    if note:
        ax.text(NW + 1.5, 0.97, "retired", transform=ax.get_xaxis_transform(), va="top", **NOTE)
    ax.set_xticks([1, 10, 20, 30, 40, 50, 60])
    ax.set_xlabel("age (model periods; retirement after age 40)")


def widen_if_flat(ax, values):
    # A flat profile (fixed hours) would otherwise show its rounding noise magnified.
    values = [v for v in values if math.isfinite(v)]
    if values and max(values) - min(values) <= 1e-9 * max(1.0, abs(max(values))):
        half = max(0.05 * abs(values[0]), 0.01)
        ax.set_ylim(values[0] - half, values[0] + half)


def age_profile(ax, runs, key, colour, title, ylabel, levels=()):
    """levels: the heights of lines across the whole axis, which a legend
    must not hide either."""
    every, points = [], [(x, y) for y in levels for x in range(1, NAGES + 1)]
    for run in runs:
        values = numbers(run.doc["profiles"][key])
        every += values
        points += enumerate(values, start=1)
        ax.plot(range(1, len(values) + 1), values, color=run.colour or colour, label=run.name)
    ax.ticklabel_format(axis="y", useOffset=False)
    widen_if_flat(ax, every)
    age_axis(ax)
    ax.set(title=title, ylabel=ylabel)
    if not alone(runs):
        keep_below(ax, ax.legend(fontsize="small", loc="upper left"), points)


def panel_consumption(ax, runs):
    age_profile(ax, runs, "consumption", "tab:blue", "Consumption by age",
                "consumption per member (model units)")


def panel_wealth(ax, runs):
    age_profile(ax, runs, "wealth", "tab:orange", "Wealth by age",
                "assets at the start of the age,\nper member (model units)")


def panel_hours(ax, runs):
    levels = [lbar for lbar in (run.doc["results"].get("lbar") for run in runs) if finite(lbar)]
    age_profile(ax, runs, "hours", "tab:green", "Hours by age", "hours (share of time)", levels)
    for run in runs:
        lbar = run.doc["results"].get("lbar")
        if finite(lbar):
            ax.plot([0.5, NAGES + 0.5], [lbar, lbar], color=run.colour or "tab:green",
                    linestyle="--", linewidth=0.8)
    low, high = ax.get_ylim()
    ax.set_ylim(low, high + 0.1 * (high - low))  # room for the notes above the dashed line
    lbar = runs[0].doc["results"].get("lbar")
    if alone(runs) and finite(lbar):
        ax.text(0.02, lbar, f"average of the employed, lbar = {lbar:.4f}",
                transform=ax.get_yaxis_transform(), va="bottom", **NOTE)
    ax.text(0.98, 0.5, "per member of\nthe age; the\nunemployed\ncount as 0 hours\n\n"
            "dashed: average\nof the employed", transform=ax.transAxes, ha="right", va="center",
            **NOTE)


def panel_effective_labour(ax, runs):
    age_profile(ax, runs, "effective_labour", "tab:red", "Effective labour by age",
                "effective labour per member\n(efficiency units)")
    ax.text(0.98, 0.5, "per member of\nthe age; the\nunemployed\ncount as 0", transform=ax.transAxes,
            ha="right", va="center", **NOTE)


def state_name(e):
    return f"{e} ({PRODUCTIVITY[e - 1]:g})"


def panel_hours_by_state(ax, runs):
    from matplotlib.lines import Line2D
    every, points = [], []
    for r, run in enumerate(runs):
        states = run.doc["profiles"]["hours_by_state"]
        for e in range(2, len(states) + 1):  # state 1, the unemployed, works no hours
            colour, dash, marker = STATE_STYLES[(e - 2) % len(STATE_STYLES)]
            values = numbers(states[e - 1])
            every += values
            points += enumerate(values, start=1)
            # Markers at different ages keep lines apart that lie on each other.
            ax.plot(range(1, len(values) + 1), values, color=colour,
                    linestyle=dash if alone(runs) else RUN_DASHES[r % len(RUN_DASHES)],
                    marker=marker, markersize=4, markevery=(e - 2 + 2 * r, 6),
                    label=state_name(e) if r == 0 else None)
    ax.ticklabel_format(axis="y", useOffset=False)
    widen_if_flat(ax, every)
    age_axis(ax)
    ax.set(title="Hours by age and productivity state", ylabel="hours of the employed\n(share of time)")
    handles, labels = ax.get_legend_handles_labels()
    if not alone(runs):
        handles += [Line2D([], [], color="0.2", linestyle=RUN_DASHES[r % len(RUN_DASHES)])
                    for r in range(len(runs))]
        labels += [wrap(run.name, 22) for run in runs]
    # Lines fill the working ages from top to bottom: the legend goes
    # above them, with the axis raised to make room.
    legend = ax.legend(handles, labels, fontsize="small", loc="upper left", ncol=2,
                       title="state (productivity)", title_fontsize="small")
    keep_below(ax, legend, points)


def keep_below(ax, legend, points):
    """Once the figure is laid out (see after_layout), the top of the y-axis
    rises until the points (x, y) under the legend lie below it."""
    ax.olgui_legend_room = (legend, [(x, y) for x, y in points if math.isfinite(y)])


def after_layout(fig):
    """What needs the final size of every axes."""
    renderer = fig.canvas.get_renderer()
    for ax in fig.axes:
        legend, points = getattr(ax, "olgui_legend_room", (None, None))
        if legend is None:
            continue
        box = legend.get_window_extent(renderer)
        under = [y for x, y in points
                 if box.x0 <= ax.transData.transform((x, 0))[0] <= box.x1]
        if not under:
            continue
        bottom = box.transformed(ax.transAxes.inverted()).y0
        # Heights as the axis spaces them, linear or logarithmic.
        log = ax.get_yscale() == "log"
        scale, unscale = (math.log10, lambda v: 10**v) if log else (float, float)
        low, high = (scale(v) for v in ax.get_ylim())
        top = scale(max(under))
        room = bottom - 0.03  # the share of the height below the legend
        if room > 0.2 and top - low > room * (high - low):
            ax.set_ylim(unscale(low), unscale(low + (top - low) / room))


LORENZ_CURVES = [("assets", "wealth", "all households,\nages 1-60", "ginik"),
                 ("effective_labour", "effective labour", "the employed,\nages 1-40", "ginieff"),
                 ("income", "net labour income\nor benefit", "everyone aged\n1-40", "giniy")]


def lorenz(grid, mass):
    """Cumulative shares of the population and of the total, from (0, 0)."""
    grid, mass = numbers(grid), numbers(mass)
    people = sum(mass)
    total = sum(f * x for f, x in zip(mass, grid))
    if not people > 0 or not total > 0:
        return None
    xs, ys, f_sum, v_sum = [0.0], [0.0], 0.0, 0.0
    for f, x in zip(mass, grid):
        f_sum += f
        v_sum += f * x
        xs.append(f_sum / people)
        ys.append(v_sum / total)
    return xs, ys


def panel_lorenz(ax, runs):
    from matplotlib.lines import Line2D
    for r, run in enumerate(runs):
        d, res = run.doc["distributions"], run.doc["results"]
        for c, (key, name, population, gini) in enumerate(LORENZ_CURVES):
            points = lorenz(d[key]["grid"], d[key]["mass"])
            if points is None:
                continue
            if alone(runs):
                g = res.get(gini)
                label = f"{name}" + (f"\n(Gini {g:.3f})" if finite(g) else "") + f"\n{population}"
                ax.plot(*points, label=label)
            else:
                ax.plot(*points, color=run.colour, linestyle=RUN_DASHES[c % len(RUN_DASHES)])
    ax.plot([0, 1], [0, 1], color="grey", linewidth=0.8, linestyle=(0, (1, 3)))
    ax.set(title="Lorenz curves", xlim=(0, 1), ylim=(0, 1),
           xlabel="cumulative share of the curve's population\n(see legend), lowest first",
           ylabel="cumulative share of the total")
    ax.set_aspect("equal")
    # The curves reach into every corner but the top left, where the
    # diagonal runs: the legend goes beside the square, in a place of its own.
    if alone(runs):
        handles, labels = ax.get_legend_handles_labels()
    else:
        handles = ([Line2D([], [], color="0.2", linestyle=RUN_DASHES[c])
                    for c in range(len(LORENZ_CURVES))]
                   + [Line2D([], [], color=run.colour) for run in runs])
        labels = ([f"{name}\n{population}" for _, name, population, _ in LORENZ_CURVES]
                  + [wrap(run.name, 18) for run in runs])
    square, beside = ax.get_subplotspec().subgridspec(1, 2, width_ratios=(1.9, 1), wspace=0.02)
    ax.set_subplotspec(square)
    key = ax.figure.add_subplot(beside)
    key.axis("off")
    key.legend(handles, labels, fontsize="small", loc="center left", borderaxespad=0)


def asset_cdf(assets):
    """Grid, cumulative shares, the share at zero, at the top, and where the mass ends."""
    grid, mass = numbers(assets["grid"]), numbers(assets["mass"])
    total = sum(m for m in mass if math.isfinite(m))
    if not total > 0:
        return None
    cum, s = [], 0.0
    for m in mass:
        s += m if math.isfinite(m) else 0.0
        cum.append(s / total)
    # The axis ends where all but a ten-thousandth of the mass lies below.
    end = next((x for x, c in zip(grid, cum) if c >= 1 - 1e-4), grid[-1])
    return grid, cum, mass[0] / total, mass[-1] / total, end


def panel_assets(ax, runs):
    end, step, notes = 0.0, 0.0, []
    for run in runs:
        cdf = asset_cdf(run.doc["distributions"]["assets"])
        if cdf is None:
            continue
        grid, cum, at_zero, at_top, run_end = cdf
        end = max(end, run_end)
        step = max(step, grid[1] - grid[0]) if len(grid) > 1 else step
        colour = run.colour or "tab:purple"
        # Mass at the top of the grid means the grid holds households back.
        top = f", {at_top:.2%} at kmax = {grid[-1]:g}" if at_top >= 5e-5 else ""
        ax.step([grid[0]] + grid, [0.0] + cum, where="post", color=colour,
                label=None if alone(runs) else f"{run.name}\n(at zero: {at_zero:.1%}{top})")
        ax.plot([grid[0]], [cum[0]], "o", color=colour, markersize=4)
        if alone(runs):
            notes.append(f"mass at zero assets: {at_zero:.1%}" + top.replace(", ", "\n"))
    if end > 0:
        ax.set_xlim(-0.02 * end, end + step)
    ax.set(title="Distribution of assets", ylim=(0, 1.02),
           xlabel="assets k at the start of the age (model units)",
           ylabel="share of households with assets ≤ k\n(all ages)")
    if notes:
        ax.text(0.97, 0.05, "\n".join(notes), transform=ax.transAxes, ha="right", **NOTE)
    if not alone(runs):
        ax.legend(fontsize="small", loc="lower right")


def convergence_series(doc):
    """(what, points, tolerance): the gap of each iteration where the document
    has it, otherwise the absolute change of knew from the iteration before."""
    conv = doc.get("convergence", {})
    gap = conv.get("gap")
    if isinstance(gap, list):
        tol = conv.get("tolerance")
        points = [(i, g) for i, g in enumerate(numbers(gap), start=1) if g > 0]
        return "gap", points, tol if finite(tol) and tol > 0 else None
    knew = conv.get("knew", [])
    if None not in knew:
        # Iterations not run hold 0 in documents that have no nulls.
        knew = knew[: doc.get("iteration", len(knew))]
    knew = numbers(knew)
    points = [(i + 1, abs(knew[i] - knew[i - 1])) for i in range(1, len(knew))
              if math.isfinite(knew[i]) and math.isfinite(knew[i - 1])]
    return "change", [(i, d) for i, d in points if d > 0], None


def tolerance_lines(ax, tolerances):
    """Dashed lines at the tolerances, named on the right axis where no data
    line can run through the name."""
    if not tolerances:
        return
    from matplotlib.ticker import NullLocator
    for tol in tolerances:
        ax.axhline(tol, color="0.3", linestyle="--", linewidth=0.9)
    right = ax.secondary_yaxis("right")
    right.set_yticks(sorted(tolerances), [f"tol\n{tol:g}" for tol in sorted(tolerances)])
    right.yaxis.set_minor_locator(NullLocator())
    right.tick_params(labelsize="small", colors="0.3")


def panel_convergence(ax, runs):
    kinds, tolerances, every = set(), set(), []
    marked = False
    for run in runs:
        kind, points, tol = convergence_series(run.doc)
        kinds.add(kind)
        every += points
        if tol is not None:
            tolerances.add(tol)
        if points:
            ax.plot(*zip(*points), marker="o", markersize=3,
                    color=run.colour or "tab:brown", label=run.name)
        reported = dict(points).get(run.doc.get("iteration"))
        if run.unconverged and kind == "gap" and reported is not None:
            # The iteration whose values the figures show.
            ax.plot([run.doc["iteration"]], [reported], "X", color="tab:red", markersize=9,
                    label=None if marked else "iteration reported (not converged)")
            marked = True
    ax.set_yscale("log")
    every += [(x, tol) for tol in tolerances for x, _ in every]
    tolerance_lines(ax, tolerances)
    ax.xaxis.get_major_locator().set_params(integer=True)
    if kinds == {"gap"}:
        ylabel = "gap of the iteration (log scale)"
    elif kinds == {"change"}:
        ylabel = "|change of knew| from the\niteration before (model units, log)"
    else:
        ylabel = "gap, or |change of knew| (log scale)"
    ax.set(title="Convergence", xlabel="outer iteration", ylabel=ylabel)
    if not alone(runs) or marked:
        keep_below(ax, ax.legend(fontsize="small", loc="upper right"), every)


PANELS = [
    ("consumption", panel_consumption),
    ("wealth", panel_wealth),
    ("hours", panel_hours),
    ("effective_labour", panel_effective_labour),
    ("hours_by_state", panel_hours_by_state),
    ("lorenz", panel_lorenz),
    ("assets", panel_assets),
    ("convergence", panel_convergence),
]
