// What a solve needs of the Python interpreter while it runs with the
// interpreter's lock released: the caller's progress callable, and Ctrl-C.
// Both are asked on the solving thread only, taking the lock for the call.
#pragma once

#include "model/settings.hpp"

#include <pybind11/pybind11.h>

#include <optional>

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
