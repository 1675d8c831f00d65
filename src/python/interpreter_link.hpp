// What a solve needs of the Python interpreter while it runs with the
// interpreter's lock released: the caller's progress callable, and Ctrl-C.
// Both are asked on the solving thread only, taking the lock for the call.
#pragma once

#include "model/settings.hpp"

#include <pybind11/pybind11.h>

#include <new>
#include <optional>
#include <string>

namespace olgui::python {

namespace py = pybind11;

class InterpreterLink final : public StopRequest {
  public:
    // With the lock held. `progress` is None or a callable of one argument.
    explicit InterpreterLink(py::object progress);
    ~InterpreterLink();

    // Runs the signal handlers when the solve runs on the main thread
    // (Python runs them only there); true once one raised, which is kept.
    bool requested() override;

    // Calls the progress callable with `step`, made with the lock held by
    // `make`; an exception it raises is kept and ends the solve.
    template <class Make> void tell(Make make) {
        if (progress_.is_none()) return;
        bool failed = false;
        {
            py::gil_scoped_acquire lock;
            try {
                progress_(make());
            } catch (py::error_already_set& e) {
                keep(e);
                failed = true;
            }
        }
        if (failed) throw SolveInterrupted();
    }

    // With the lock held: runs `solve` with it released, then raises in
    // Python what ended the solve early: what a handler or the callable
    // raised, or MemoryError with the text `memory()` gives when the
    // arrays did not fit. Other exceptions of the solve pass through.
    template <class Solve, class Memory> void run_released(Solve solve, Memory memory) {
        bool interrupted = false, out_of_memory = false;
        {
            py::gil_scoped_release released;
            try {
                solve();
            } catch (const SolveInterrupted&) {
                interrupted = true;
            } catch (const std::bad_alloc&) {
                out_of_memory = true;
            }
        }
        raise_kept();
        if (interrupted) {
            PyErr_SetNone(PyExc_KeyboardInterrupt);
            throw py::error_already_set();
        }
        if (out_of_memory) {
            PyErr_SetString(PyExc_MemoryError, std::string(memory()).c_str());
            throw py::error_already_set();
        }
    }

    // With the lock held, after the solve: raises what a handler or the
    // callable raised, if anything did.
    void raise_kept();

  private:
    void keep(py::error_already_set& e);

    py::object progress_;
    bool main_thread_ = false;
    std::optional<py::error_already_set> kept_;
};

} // namespace olgui::python
