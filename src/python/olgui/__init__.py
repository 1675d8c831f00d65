"""olgui from Python: the steady state, the comparison, the transition and
the calibration of the command line, with the same numbers, and their
results as pandas tables and NumPy arrays. docs/python.md describes it.

    import olgui
    base = olgui.Economy.from_folder("examples/baseline").solve(tol=1e-8, update="anderson")
    base.ky, base.profiles, base.convergence
"""

import os

# Idle OpenMP threads sleep between the phases of a solve, as they do in
# the command line, unless the user chose otherwise; read by the OpenMP
# runtime as the compiled part loads it.
if "OMP_WAIT_POLICY" not in os.environ and "GOMP_SPINCOUNT" not in os.environ:
    os.environ["OMP_WAIT_POLICY"] = "passive"

from . import _olgui  # noqa: E402
from ._economy import Economy, InputWarning, NotConverged, SteadyState  # noqa: E402
from ._calibration import Calibration, calibrate  # noqa: E402
from ._comparison import Comparison, compare  # noqa: E402
from ._transition import Transition, transition  # noqa: E402

InputError = _olgui.InputError
RunStopped = _olgui.RunStopped
Step = _olgui.Step

__version__ = _olgui.version
__revision__ = _olgui.revision

__all__ = ["Economy", "SteadyState", "Comparison", "compare", "Transition", "transition",
           "Calibration", "calibrate",
           "InputError", "InputWarning",
           "NotConverged", "RunStopped", "Step"]
