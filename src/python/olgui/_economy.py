"""Economy and SteadyState: the inputs of a scenario and its steady state."""

import json
import os
import warnings

from . import _olgui
from . import _tables


class InputWarning(UserWarning):
    """A notice or warning about the inputs, as the command line writes it."""


class NotConverged(RuntimeError):
    """A solve asked to converge (must_converge=True) did not; `.result`
    holds what it found."""

    def __init__(self, message, result):
        super().__init__(message)
        self.result = result


def _warn(lines):
    for line in lines.splitlines():
        if line.startswith("olgui: warning: "):
            line = line[len("olgui: warning: "):]
        elif line.startswith("olgui: "):
            line = line[len("olgui: "):]
        if line:
            warnings.warn(line, InputWarning, stacklevel=3)


def _value_text(key, value):
    """A value as --set takes it: numbers as the shortest text that reads
    back to the same double; anything else as its text, for the command
    line's checks to judge."""
    if isinstance(value, bool):
        return str(value)
    if isinstance(value, (int, float)):
        return repr(value) if isinstance(value, int) else repr(float(value))
    return str(value)


class Economy:
    """The inputs of one scenario: the keys of Parameter.txt and the
    productivity profile, as the command line reads them."""

    def __init__(self, parameters, profile):
        """An economy from the keys of Parameter.txt (a dict, key to value)
        and the 40 numbers of the productivity profile, read as the files
        holding them would be read; messages name them "parameters" and
        "profile"."""
        keys = _olgui.parameter_keys()
        for key in parameters:
            if key not in keys:
                near = _olgui.nearest_key(key)
                raise _olgui.InputError(f'parameters: "{key}" is not a key of Parameter.txt'
                                        + (f"; did you mean {near}?" if near else ""))
        text = "".join(f"{key}={_value_text(key, parameters[key])}\n"
                       for key in keys if key in parameters)
        numbers = "\n".join(_value_text("profile", v) for v in profile) + "\n"
        self._init(None, _olgui.economy_of_texts(text, numbers))

    def _init(self, folder, core):
        self._folder = folder
        self._core = core
        _warn(core.notices)

    @classmethod
    def from_folder(cls, path="."):
        """The scenario of a folder holding Parameter.txt and germanprod.txt,
        read as `olgui -C path` reads it."""
        self = cls.__new__(cls)
        self._init(os.fspath(path), _olgui.economy_of_folder(os.fspath(path)))
        return self

    @property
    def parameters(self):
        """The keys the scenario reads, under their names, with their values."""
        return self._core.parameters

    @property
    def profile(self):
        """The 40 numbers of the productivity profile as read."""
        return self._core.profile

    def with_changes(self, **keys):
        """The same economy with the keys given changed, each checked as
        `olgui --set KEY=VALUE` checks it (InputError with its message)."""
        sets = [f"{key}={_value_text(key, value)}" for key, value in keys.items()]
        other = Economy.__new__(Economy)
        other._init(self._folder, _olgui.economy_with(self._core, sets))
        return other

    @property
    def name(self):
        """The folder (or "parameters" for an economy made from values),
        with the keys changed: how comparisons and transitions name it."""
        sets = self._core.sets
        return (self._folder or "parameters") + (" with " + ", ".join(sets) if sets else "")

    def __repr__(self):
        where = (f"Economy.from_folder({self._folder!r})" if self._folder is not None
                 else "Economy(parameters, profile)")
        changed = ", ".join(self._core.sets)
        return where + (f".with_changes({changed})" if changed else "")

    def solve(self, tol=None, iterations=None, update="damped", assets="grid", threads=None,
              start=None, progress=None, max_iterations=None, must_converge=False):
        """The steady state, solved as `olgui` solves it with the matching
        options: `iterations` outer iterations (20 by default), or with
        `tol` until the gap is below it, at most `max_iterations` (500).
        `update` is "damped" or "anderson"; `assets` "grid" (savings on
        the asset grid) or "continuous" (`--assets`); `start` a SteadyState or a
        results document whose next guesses start the solve; `progress` a
        callable given an olgui.Step after every iteration. Returns a
        SteadyState; with must_converge=True, raises NotConverged instead
        when the solve did not converge."""
        args = []
        if tol is not None:
            args += ["--tol", _value_text("tol", tol)]
        if iterations is not None:
            args += ["--iterations", str(iterations)]
        if max_iterations is not None:
            args += ["--max-iterations", str(max_iterations)]
        if update != "damped":
            args += ["--update", str(update)]
        if assets != "grid":
            args += ["--assets", str(assets)]
        if threads is not None:
            args += ["--threads", str(threads)]
        start_document = None
        if isinstance(start, SteadyState):
            start_document = start._core.document("")
        elif start is not None:
            args += ["--start", os.fspath(start)]
        said = []
        core = _olgui.solve(self._core, args, start_document, progress, said)
        _warn("\n".join(said))
        result = SteadyState(core, self)
        if core.warning:
            warnings.warn(core.warning, RuntimeWarning, stacklevel=2)
        if must_converge and not result.converged:
            raise NotConverged(result.verdict or "the solve did not converge", result)
        return result


class SteadyState:
    """A solved steady state: the head values of the report as attributes,
    the tables, the arrays as read-only views, the documents."""

    def __init__(self, core, economy):
        self._core = core
        self.economy = economy
        self._document = None

    def _doc(self):
        if self._document is None:
            self._document = json.loads(self._core.document(""))
        return self._document

    @property
    def results(self):
        """The head values of the report, under their names in the results
        document."""
        return dict(self._doc()["results"])

    @property
    def verdict(self):
        """Why the solve did not converge, as the command line says it; ""
        when it converged."""
        return self._core.verdict

    @property
    def converged(self):
        return self._core.converged

    @property
    def end(self):
        """How the solve ended: "count_done", "converged", "limit",
        "cycling", "stalled" or "floor"."""
        return self._core.end

    @property
    def iteration(self):
        """The iteration reported (with a tolerance, the best one)."""
        return self._core.iteration

    @property
    def iterations_run(self):
        return self._core.iterations_run

    @property
    def profiles(self):
        """A DataFrame by age (1 to 60): consumption, wealth, and for the
        working ages effective labour, hours and hours by state."""
        return _tables.profiles(self._doc()["profiles"])

    @property
    def convergence(self):
        """A DataFrame by iteration run: knew, the gap and its parts, the
        goods market."""
        return _tables.convergence(self._doc()["convergence"])

    @property
    def distribution(self):
        """The mass of every cell, shape (nk, nl, 5, 60): asset point,
        effective-labour point, state, age."""
        return self._core.distribution

    @property
    def value(self):
        return self._core.value

    @property
    def consumption(self):
        return self._core.consumption

    @property
    def savings_index(self):
        """The next asset grid point chosen, numbered from 1 as the model
        stores it (asset_grid[savings_index - 1] is the amount)."""
        return self._core.savings_index

    @property
    def hours(self):
        return self._core.hours

    @property
    def asset_grid(self):
        return self._core.asset_grid

    @property
    def labour_grid(self):
        return self._core.labour_grid

    def to_json(self):
        """The results document, as `olgui --json` writes it."""
        return self._core.document("")

    def report(self):
        """The text of fa1a.txt."""
        return self._core.report

    def write(self, folder):
        """fa1a.txt and results.json into `folder`, as `olgui --json
        results.json` leaves them there."""
        self._core.write(os.fspath(folder))

    def __repr__(self):
        state = "converged" if self.converged else self.end
        return (f"<SteadyState of {self.economy!r}: iteration {self.iteration}, {state}, "
                f"kbar={self._doc()['results']['kbar']!r}>")


def _head_value(key):
    return property(lambda self: self._doc()["results"][key],
                    doc=f"results.{key} of the results document")


for _key in _olgui.results_keys():
    if not hasattr(SteadyState, _key):
        setattr(SteadyState, _key, _head_value(_key))
