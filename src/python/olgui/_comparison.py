"""olgui.compare: two steady states side by side, as `olgui compare`."""

import os
import warnings

from . import _olgui


def _economy(x, role):
    from ._economy import SteadyState
    if isinstance(x, SteadyState):
        return _olgui.document_economy(x.to_json(), x.economy.name)
    if isinstance(x, (str, os.PathLike)):
        return _olgui.read_document(os.fspath(x))
    raise TypeError(f"compare: the {role} is a SteadyState or the path of a results document, "
                    f"not {type(x).__name__}")


class Comparison:
    """Two economies side by side: the head values, the inputs that differ
    and the welfare gain of newborns, as `olgui compare` gives them."""

    def __init__(self, core):
        self._core = core

    @property
    def gain(self):
        """The consumption-equivalent variation of newborns in the reform
        against the base, a fraction; NaN where it is undefined."""
        return self._core.cev

    @property
    def warnings(self):
        return list(self._core.warnings)

    @property
    def table(self):
        """A DataFrame by value of the results: label, base, reform,
        difference, relative (NaN where the base is 0)."""
        import pandas as pd
        rows = self._core.rows
        return pd.DataFrame([r[1:] for r in rows],
                            columns=["label", "base", "reform", "difference", "relative"],
                            index=pd.Index([r[0] for r in rows], name="key"))

    @property
    def differing(self):
        """A DataFrame by key of the inputs that differ: base, reform."""
        import pandas as pd
        rows = self._core.differing
        return pd.DataFrame([r[1:] for r in rows], columns=["base", "reform"],
                            index=pd.Index([r[0] for r in rows], name="key"))

    def text(self):
        """The table `olgui compare` prints."""
        return self._core.text()

    def to_csv(self):
        return self._core.csv()

    def to_json(self):
        """The document of `olgui compare --json`."""
        return self._core.json()

    def __repr__(self):
        return f"<Comparison of {self._core.base} and {self._core.reform}: gain {self.gain!r}>"


def compare(base, reform):
    """`olgui compare` of two economies: each a SteadyState, or the path of
    a results document (or of a folder holding results.json). Raises
    InputError where the command line refuses them."""
    core = _olgui.compare(_economy(base, "base"), _economy(reform, "reform"))
    for w in core.warnings:
        warnings.warn(w, RuntimeWarning, stacklevel=2)
    return Comparison(core)
