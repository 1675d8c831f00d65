/*
 * Keeps the first Python exception met while a solve runs without the interpreter's lock, from a
 * signal handler or from the progress callable, until run_released holds the lock again and can
 * raise it.
 */
#include "python/interpreter_link.hpp"

#include <utility>

namespace olgui::python {

InterpreterLink::InterpreterLink(py::object progress) : progress_(std::move(progress)) {
    if (!progress_.is_none() && !PyCallable_Check(progress_.ptr()))
        throw py::type_error("progress= takes a callable of one argument, or None");
    const py::module_ threading = py::module_::import("threading");
    main_thread_ = threading.attr("current_thread")().is(threading.attr("main_thread")());
}

InterpreterLink::~InterpreterLink() {
    // The objects are Python's; the lock is held wherever the link goes.
    kept_.reset();
}

bool InterpreterLink::requested() {
    if (kept_) return true;
    if (!main_thread_) return false;
    py::gil_scoped_acquire lock;
    if (PyErr_CheckSignals() == 0) return false;
    // Takes the pending exception out of the interpreter, so none is left set when the lock is
    // released.
    py::error_already_set e;
    keep(e);
    return true;
}

void InterpreterLink::keep(py::error_already_set& e) {
    if (!kept_) kept_.emplace(std::move(e));
}

void InterpreterLink::raise_kept() {
    if (!kept_) return;
    py::error_already_set e = std::move(*kept_);
    // Moving the value out leaves the optional engaged; without the reset the link would still
    // count as stopped.
    kept_.reset();
    throw e;
}

} // namespace olgui::python
