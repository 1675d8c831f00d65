// olgui.calibrate's compiled part: the search of `olgui calibrate` from an
// economy in memory, with the interpreter released, and its document once
// the final steady state is solved.
#pragma once

#include <pybind11/pybind11.h>

namespace olgui::python {

void bind_calibration(pybind11::module_& m);

} // namespace olgui::python
