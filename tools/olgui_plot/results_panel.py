"""The results panel: the main values of each run, whether it converged,
and in a comparison the gain of each run against the first."""

from .documents import convergence_of, finite, wrap
from .panels import alone


SUMMARY_ROWS = [("r", "r", "{:.4f}"), ("w", "w", "{:.4f}"), ("k/y", "ky", "{:.4f}"),
                ("knew", "knew", "{:.4f}"), ("output", "output", "{:.4f}"),
                ("tax rate", "tau", "{:.4f}"), ("unemployment", "urate", "{:.4f}"),
                ("hours employed", "lbar", "{:.4f}"), ("Gini wealth", "ginik", "{:.4f}"),
                ("Gini income", "giniy", "{:.4f}"), ("welfare", "welfare", "{:.5f}")]


def summary(ax, runs):
    def value(run, key, fmt):
        v = run.doc["results"].get(key)
        return fmt.format(v) if finite(v) else "n/a"

    def converged(run):
        said = convergence_of(run.doc)[0]
        return "?" if said is None else "yes" if said else "no"

    ax.axis("off")
    ax.set_title("Results")
    if alone(runs):
        lines = [f"{name:<16}{value(runs[0], key, fmt):>11}" for name, key, fmt in SUMMARY_ROWS]
        lines.append(f"{'converged':<16}{converged(runs[0]):>11}")
        notes = [runs[0].unconverged] if runs[0].unconverged else []
    else:
        letters = [chr(ord("A") + i) for i in range(len(runs))]
        lines = [f"{letter}: {run.name}" for letter, run in zip(letters, runs)] + [""]
        lines.append(f"{'':<15}" + "".join(f"{letter:>10}" for letter in letters))
        lines += [f"{name:<15}" + "".join(f"{value(run, key, fmt):>10}" for run in runs)
                  for name, key, fmt in SUMMARY_ROWS]
        lines.append(f"{'converged':<15}" + "".join(f"{converged(run):>10}" for run in runs))
        lines.append(f"{'gain vs A':<15}" + "".join(
            f"{'':>10}" if i == 0 else f"{gain_cell(run.gain):>10}" for i, run in enumerate(runs)))
        notes = [f"{letter}: {run.unconverged}" for letter, run in zip(letters, runs)
                 if run.unconverged]
        notes += [f"{letter}: {run.gain.note}" for letter, run in zip(letters, runs)
                  if run.gain is not None and run.gain.note]
        lines += ["", "gain vs A: consumption-equivalent", "variation of newborns (olgui compare)"]
    ax.text(0.0, 0.97, "\n".join(lines), va="top", ha="left", family="monospace",
            fontsize="medium" if len(runs) <= 2 else "small", transform=ax.transAxes)
    if notes:
        ax.text(0.0, 0.0, "\n".join(wrap(n, 48) for n in notes), va="bottom", ha="left",
                color="tab:red", fontsize="small", transform=ax.transAxes)


def gain_cell(gain):
    if gain is None or gain.value is None:
        return "n/a"
    return f"{100 * gain.value:+.3f}%"
