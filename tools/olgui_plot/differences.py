"""Below each age profile of a comparison, how every run differs from the
first, in per cent of the first run's value: levels a few tenths of a per
cent apart lie on each other in the profile itself."""

import math

from .documents import numbers
from .panels import RUN_DASHES, STATE_STYLES, age_axis, alone

# The age profiles that get a strip of differences: the panel's name, and
# the series of a document, each (profile key, state or None).
PROFILES = {
    "consumption": [("consumption", None)],
    "wealth": [("wealth", None)],
    "hours": [("hours", None)],
    "effective_labour": [("effective_labour", None)],
    "hours_by_state": [("hours_by_state", e) for e in range(2, 6)],
}


def series(doc, key, state):
    values = doc["profiles"][key]
    return numbers(values[state - 1] if state is not None else values)


def relative_difference(base, other):
    """100 (other - base) / |base| by age; NaN where the base is 0 (the
    assets of age 1) or a value is missing."""
    scale = max((abs(b) for b in base if math.isfinite(b)), default=0.0)
    out = []
    for b, o in zip(base, other):
        defined = math.isfinite(b) and math.isfinite(o) and abs(b) > 1e-9 * scale
        out.append(100 * (o - b) / abs(b) if defined else math.nan)
    return out


def draw_differences(ax, runs, panel):
    """The strip below the panel `panel`: each run after the first against it."""
    first = runs[0]
    for r, run in enumerate(runs[1:], start=1):
        for key, state in PROFILES[panel]:
            diff = relative_difference(series(first.doc, key, state), series(run.doc, key, state))
            if state is None:
                style = {"color": run.colour}
            else:
                colour, _, marker = STATE_STYLES[(state - 2) % len(STATE_STYLES)]
                style = {"color": colour, "linestyle": RUN_DASHES[r % len(RUN_DASHES)],
                         "marker": marker, "markersize": 3, "markevery": (state - 2 + 2 * r, 6)}
            ax.plot(range(1, len(diff) + 1), diff, **style)
    ax.axhline(0, color="0.3", linewidth=0.8)
    age_axis(ax, note=False)
    ax.set_ylabel("difference\nfrom A (%)")


def has_differences(panel, runs):
    return panel in PROFILES and not alone(runs) and len(runs) > 1
