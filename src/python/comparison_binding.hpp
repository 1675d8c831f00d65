// olgui.compare's compiled part: two economies' results documents side by
// side, as `olgui compare` puts them.
#pragma once

#include <pybind11/pybind11.h>

namespace olgui::python {

void bind_comparison(pybind11::module_& m);

} // namespace olgui::python
