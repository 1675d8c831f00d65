// olgui.transition's compiled part: the path after a reform solved as
// `olgui transition` solves it, with the interpreter released, and its
// documents; both steady states as olgui.SteadyState's compiled part.
#pragma once

#include <pybind11/pybind11.h>

namespace olgui::python {

void bind_transition(pybind11::module_& m);

} // namespace olgui::python
