// _olgui, the compiled part of the Python package olgui: the command
// line's solvers over inputs read once, the results as the command line
// writes them, and the arrays as NumPy views. The package's Python files
// turn them into the interface of docs/python.md.
#include "python/calibration_binding.hpp"
#include "python/comparison_binding.hpp"
#include "python/economy_binding.hpp"
#include "python/steady_state_binding.hpp"
#include "python/transition_binding.hpp"

#include "solve/steady_state.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/replace_file.hpp"
#include "toolbox/version.hpp"

#include <pybind11/pybind11.h>

PYBIND11_MODULE(_olgui, m) {
    namespace py = pybind11;
    using namespace olgui;
    m.doc() = "The compiled part of olgui; import olgui instead.";
    m.attr("version") = program_version;
    m.attr("revision") = source_revision;
    py::register_exception<InputError>(m, "InputError", PyExc_ValueError);
    py::register_exception<RunStopped>(m, "RunStopped", PyExc_RuntimeError);
    py::register_exception<FileWriteError>(m, "FileWriteError", PyExc_OSError);
    python::bind_economy(m);
    python::bind_steady_state(m);
    python::bind_comparison(m);
    python::bind_transition(m);
    python::bind_calibration(m);
}
