"""The figures of one results document, of several laid over each other,
of a sweep and of a transition: each a matplotlib figure, ready to be saved."""

from . import differences, documents, gains, panels, results_panel, transition_panels
from . import sweep as sweep_panels


def sheet_title(docs, names):
    first = docs[0]
    version = first.get("program", {}).get("version", "")
    if len(docs) == 1:
        return (f"olgui {version}: " + documents.scenario_line(first)
                + f"; iteration {first.get('iteration')} of {first.get('iterations')}")
    _, differing = documents.run_labels(docs, names)
    common = documents.scenario_line(first, skip=differing)
    if "scen" in differing:
        common = common.split(": ", 1)[1]
    apart = ", ".join(differing) if differing else "nothing but their files"
    return f"olgui {version}: {len(docs)} runs differing in {apart}; {common}"


def warning_line(runs):
    """What did not converge, for the top of every figure; "" when all did."""
    if panels.alone(runs):
        text = runs[0].unconverged
        return f"{text}: these are not the values of an equilibrium" if text else ""
    letters = [chr(ord("A") + i) for i in range(len(runs))]
    bad = [f"{letter} ({run.unconverged})" for letter, run in zip(letters, runs)
           if run.unconverged]
    if not bad:
        return ""
    return ("not converged: " + ", ".join(bad).replace("not converged: ", "")
            + "; their values and gains are not those of an equilibrium")


def draw_panel(fig, spec, runs, name, draw):
    """The panel in its place, with the strip of differences below it when
    runs are compared."""
    if not differences.has_differences(name, runs):
        draw(fig.add_subplot(spec), runs)
        return
    top, strip = spec.subgridspec(2, 1, height_ratios=(2.6, 1), hspace=0.06)
    ax = fig.add_subplot(top)
    draw(ax, runs)
    ax.set_xlabel("")
    ax.tick_params(labelbottom=False)
    differences.draw_differences(fig.add_subplot(strip, sharex=ax), runs, name)


def headed(fig, title, warning, **style):
    """The title, if any, at the top of the figure and the warning in red
    below it; the panels are laid out beneath both."""
    renderer = fig.canvas.get_renderer()
    below = 1.0
    for text, look in ((title, style), (warning, {"color": "tab:red", "weight": "bold"})):
        if text:
            t = fig.text(0.5, below - 0.004, text, ha="center", va="top", **look)
            below = t.get_window_extent(renderer).transformed(fig.transFigure.inverted()).y0
    fig.tight_layout(rect=(0, 0, 1, below - 0.008))
    panels.after_layout(fig)


def document_figures(plt, docs, paths):
    """The sheet and each panel on its own, as (name, figure), one at a time."""
    if len(docs) == 1:
        runs = [panels.Run(docs[0])]
    else:
        labels, _ = documents.run_labels(docs, paths)
        runs = [panels.Run(d, label, panels.RUN_COLOURS[i % len(panels.RUN_COLOURS)])
                for i, (d, label) in enumerate(zip(docs, labels))]
        for run, gain in zip(runs[1:], gains.against_first(paths)):
            run.gain = gain
    warning = warning_line(runs)
    compared = not panels.alone(runs)
    fig = plt.figure(figsize=(16, 17.5 if compared else 14.5))
    grid = fig.add_gridspec(3, 3)
    for spec, (name, draw) in zip(grid, panels.PANELS):
        draw_panel(fig, spec, runs, name, draw)
    results_panel.summary(fig.add_subplot(grid[len(panels.PANELS)]), runs)
    headed(fig, documents.wrap(sheet_title(docs, paths), 120), warning, fontsize="x-large")
    yield "sheet", fig

    line = (documents.scenario_line(docs[0]) if len(docs) == 1
            else sheet_title(docs, paths).split(": ", 1)[1])
    for name, draw in panels.PANELS:
        fig = plt.figure(figsize=(7.2, 7.4 if differences.has_differences(name, runs) else 5.6))
        draw_panel(fig, fig.add_gridspec(1, 1)[0], runs, name, draw)
        ax = fig.axes[0]
        ax.set_title(ax.get_title() + "\n" + documents.wrap(line, 70), fontsize="medium")
        headed(fig, None, documents.wrap(warning, 80))
        yield name, fig


def sweep_figures(plt, sweep):
    """The sheet of a sweep and each of its panels, as (name, figure)."""
    title = documents.wrap(sweep.title(), 110)
    warning = documents.wrap(sweep.warning(), 110)
    metrics = sweep.metrics()
    columns = 3 if len(metrics) <= 6 else 4
    fig, axes = plt.subplots(2, columns, figsize=(16 * columns / 3, 9.5))
    for ax in list(axes.flat)[len(metrics):]:
        ax.axis("off")
    drawn = []
    for ax, (key, name, label, factor) in zip(axes.flat, metrics):
        if sweep_panels.draw_metric(ax, sweep, key, name, label, factor):
            drawn.append((key, name, label, factor))
        else:
            ax.axis("off")
            ax.text(0.5, 0.5, f"{key}: not in summary.csv", ha="center",
                    transform=ax.transAxes, **panels.NOTE)
    headed(fig, title, warning, fontsize="x-large")
    yield "sweep", fig
    for key, name, label, factor in drawn:
        fig, ax = plt.subplots(figsize=(7.2, 5.6))
        sweep_panels.draw_metric(ax, sweep, key, name, label, factor)
        ax.set_title(name + "\n" + documents.wrap(sweep.title(), 70), fontsize="medium")
        headed(fig, None, documents.wrap(sweep.warning(), 80))
        yield f"sweep_{key}", fig


def transition_figures(plt, tr):
    """The sheet of a transition and each of its panels, as (name, figure)."""
    title = documents.wrap(tr.title() + "; " + tr.subtitle(), 120)
    warning = documents.wrap(tr.warning(), 120)
    compensated = tr.compensation is not None
    fig = plt.figure(figsize=(16, 23 if compensated else 18))
    grid = fig.add_gridspec(5 if compensated else 4, 4,
                            height_ratios=(1, 1, 1, 1.6, 1.4) if compensated else (1, 1, 1, 1.6))
    transition_panels.panel_paths(fig, [grid[i, j] for i in range(3) for j in range(4)], tr)
    for spec, (_, draw, _) in zip((grid[3, :2], grid[3, 2], grid[3, 3]),
                                  transition_panels.PANELS[1:]):
        draw(fig, spec, tr)
    if compensated:
        transition_panels.panel_compensation(fig, grid[4, :], tr)
    headed(fig, title, warning, fontsize="x-large")
    yield "transition", fig

    line = tr.title().split(": ", 1)[1]
    panels = transition_panels.PANELS + ([transition_panels.COMPENSATION] if compensated else [])
    for name, draw, size in panels:
        fig = plt.figure(figsize=size)
        draw(fig, list(fig.add_gridspec(3, 4)) if name == "paths" else fig.add_gridspec(1, 1)[0],
             tr)
        if name in ("paths", "compensation"):
            headed(fig, documents.wrap(line, 110), documents.wrap(tr.warning(), 110),
                   fontsize="large")
        else:
            ax = fig.axes[0]
            ax.set_title(ax.get_title() + "\n" + documents.wrap(line, 70), fontsize="medium")
            headed(fig, None, documents.wrap(tr.warning(), 66))
        yield f"transition_{name}", fig
