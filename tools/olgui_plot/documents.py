"""Reading results documents and naming the scenario each one holds."""

import json
import math
import os
import textwrap

NW, NAGES = 40, 60  # working ages, all ages

# Productivity of the employment states 1 to 5; state 1 is unemployment.
PRODUCTIVITY = (0.0, 0.4476, 0.7851, 1.0544, 1.7129)

# The inputs of the example (examples/baseline/Parameter.txt): a figure
# names its scenario by the parameters that differ from these.
EXAMPLE = {"b": 0.99, "s": 2.0, "gam0": 0.1, "gam1": 10.0, "alp": 0.36, "del": 0.06,
           "theta": 0.6, "varw": 0.2, "varb": 0.4, "vartr": 0.02, "ur": 0.1,
           "nk": 100, "kmax": 12.0, "nl": 10, "lmax": 0.7, "scen": 1}


class Unreadable(Exception):
    """A file that is not what the figures need."""


def numbers(values):
    # The document writes a value that is not finite as null.
    return [math.nan if v is None else float(v) for v in values]


def finite(x):
    return isinstance(x, (int, float)) and math.isfinite(x)


def load(path, form, what):
    """The document at path, when its format is form; what names the
    document in the refusal."""
    try:
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
    except (OSError, ValueError) as e:
        raise Unreadable(f"cannot read {path}: {e}") from e
    if not isinstance(doc, dict) or doc.get("format") != form:
        hint = (" (a transition: draw it with --transition)"
                if isinstance(doc, dict) and doc.get("format") == "olgui-transition" else "")
        raise Unreadable(f"{path} is not {what}{hint}")
    return doc


def read_document(path):
    return load(path, "olgui-results", "an olgui results document")


def read_transition(path):
    """The document of olgui transition, OUT/transition.json."""
    return load(path, "olgui-transition", "the document of an olgui transition")


def convergence_of(doc):
    """(converged, gap, tolerance) of the iteration the document reports;
    converged is None when the document does not say."""
    conv = doc.get("convergence", {})
    converged = conv.get("converged")
    if not isinstance(converged, bool):
        return None, None, None
    gaps, q = conv.get("gap"), doc.get("iteration")
    gap = None
    if isinstance(gaps, list) and isinstance(q, int) and 1 <= q <= len(gaps):
        gap = gaps[q - 1] if finite(gaps[q - 1]) else None
    tol = conv.get("tolerance")
    return converged, gap, tol if finite(tol) else None


def not_converged_text(doc):
    """Why the document's values are not an equilibrium's, or "" when they are
    (or the document does not say)."""
    converged, gap, tol = convergence_of(doc)
    if converged is not False:
        return ""
    size = "undefined" if gap is None else f"{gap:.1e}"
    limit = "" if tol is None else f", tolerance {tol:g}"
    return f"not converged: gap {size}{limit}"


def value_text(v):
    return f"{v:g}" if isinstance(v, (int, float)) else str(v)


def same(a, b):
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return math.isclose(a, b, rel_tol=1e-12, abs_tol=0.0)
    return a == b


def relevant_keys(doc):
    """The parameters that matter in the document's scenario, in file order."""
    params = doc.get("parameters", {})
    sc = doc.get("scenario", {})
    rule = params.get("scen") == 1
    unused = set()
    if not rule:
        unused |= {"varw", "vartr"}  # the benefit rule and the transfer share
    if sc.get("prices") != "fixed":
        unused |= {"r0", "w0"}
    if sc.get("hours") != "fixed":
        unused.add("labor0")
    return [k for k in params if k not in unused and k != "scen"]


def differences(doc, skip=()):
    """'key = value' for each relevant parameter that is not the example's."""
    params = doc.get("parameters", {})
    out = []
    for k in relevant_keys(doc):
        if k in skip:
            continue
        if k not in EXAMPLE or not same(params[k], EXAMPLE[k]):
            out.append(f"{k} = {value_text(params[k])}")
    return out


def scenario_of(scen):
    """The scenario block of a results document, for documents that give
    only the number (src/inputs/scenario.hpp has the rules)."""
    return {"number": scen, "prices": "fixed" if scen in (4, 5) else "market",
            "hours": "fixed" if scen in (3, 4) else "chosen",
            "ui_spending": "follows" if scen == 1 else "fixed"}


def scenario_tag(doc):
    sc = doc.get("scenario", {})
    parts = ["prices given" if sc.get("prices") == "fixed" else "market prices"]
    if sc.get("hours") == "fixed":
        parts.append("hours fixed")
    parts.append("UI spending given" if sc.get("ui_spending") == "fixed" else "benefit rule given")
    return f"scenario {sc.get('number', '?')} ({', '.join(parts)})"


def scenario_line(doc, skip=()):
    """The scenario and how its inputs differ from the example's."""
    diffs = differences(doc, skip)
    if not diffs:
        return scenario_tag(doc) + (": the other inputs as in the example" if skip
                                    else ": the example's inputs")
    return scenario_tag(doc) + ": " + ", ".join(diffs) + (", the rest as in the example" if skip else "")


def wrap(text, width):
    return "\n".join(textwrap.wrap(text, width)) or text


def run_labels(docs, paths):
    """A legend name for each document: the parameters in which they differ."""
    keys = []
    for doc in docs:
        for k in doc.get("parameters", {}):
            if k not in keys:
                keys.append(k)
    differing = [k for k in keys
                 if len({value_text(d.get("parameters", {}).get(k)) for d in docs}) > 1]
    labels = []
    for doc, path in zip(docs, paths):
        params = doc.get("parameters", {})
        label = ", ".join(f"{k} = {value_text(params[k])}" for k in differing if k in params)
        labels.append(label or display_name(path))
    if len(set(labels)) < len(labels):
        labels = [f"{label} [{display_name(p)}]" for label, p in zip(labels, paths)]
    return labels, differing


def display_name(path):
    """The file, or its folder when the file has the usual name."""
    path = os.path.normpath(path)
    base = os.path.basename(path)
    folder = os.path.basename(os.path.dirname(os.path.abspath(path)))
    return folder if base == "results.json" and folder else base


# What each parameter is, for the axis that shows it.
PARAMETER_NAMES = {
    "b": "discount factor b", "s": "curvature of consumption s", "gam0": "leisure weight gam0",
    "gam1": "curvature of leisure gam1", "alp": "capital share alp",
    "del": "depreciation rate del (per period)", "theta": "replacement rate theta",
    "varw": "minimum income share varw", "varb": "pension share varb",
    "vartr": "transfers as a share of output vartr", "ur": "unemployed share of newborns ur",
    "nk": "asset grid points nk", "kmax": "top of the asset grid kmax (model units)",
    "nl": "effective-labour grid points nl", "lmax": "maximum hours lmax (share of time)",
    "scen": "scenario scen", "gexpui": "UI spending gexpui (model units)",
    "r0": "given interest rate r0 (per period)", "w0": "given wage w0 (model units)",
    "tr0": "transfer tr0 (model units)", "labor0": "fixed hours labor0 (share of time)",
}


def parameter_label(key):
    return PARAMETER_NAMES.get(key, key)
