/*
 * Runs a calibration for Python in two steps that share one SolvedCalibration. The search treats
 * the caller's options as a command line, runs calibrate() through an InterpreterLink and returns
 * the object with its options, summary and findings filled. The caller then solves the final
 * steady state and hands it to finish(), which adds the fit, the verdict and the document. Until
 * finish() has run, those three hold their defaults: an empty fit, met false and an empty
 * document.
 */
#include "python/calibration_binding.hpp"

#include "app/calibrate_command.hpp"
#include "app/calibration_document.hpp"
#include "app/cli.hpp"
#include "app/thread_count.hpp"
#include "python/economy_binding.hpp"
#include "python/interpreter_link.hpp"
#include "python/steady_state_binding.hpp"
#include "solve/calibration.hpp"
#include "toolbox/input_error.hpp"

#include <pybind11/stl.h>

#include <chrono>
#include <limits>
#include <memory>
#include <new>
#include <tuple>

namespace olgui::python {

namespace py = pybind11;

namespace {

struct SolvedCalibration {
    CalibrationOptions options;
    CalibrationSummary summary;
    std::vector<std::string> findings; // the lines the command line writes as it goes
    std::vector<std::string> args;     // the equivalent command line
    std::string input;                 // how the economy is named
    std::chrono::steady_clock::time_point start;
    Evaluation fit; // of the final steady state
    bool met = false;
    std::string document; // calibration.json, once the final steady state is in

    // Measured against the present moment at each call, so the figure finish() puts in the
    // document also covers whatever time passed between the search and finish().
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

// Holds references only, so the calibration and the link must both outlive it; in search() they
// do.
class SearchObserver final : public CalibrationObserver {
  public:
    SearchObserver(SolvedCalibration& c, InterpreterLink& link) : c_(c), link_(link) {}

    void evaluation_done(const CalibrationSummary& s, const Evaluation& e) override {
        // The count comes from the summary passed in, because c_.summary is assigned only once
        // calibrate() has returned.
        const Step step{
            "evaluation", static_cast<int32_t>(s.evaluations.size()), c_.options.max_evaluations,
            e.distance(), std::numeric_limits<double>::quiet_NaN(),   c_.seconds()};
        // py::cast makes a Python object, which needs the interpreter lock, so the conversion is
        // handed over as a callable for the link to run instead of being done here.
        link_.tell([&] { return py::cast(step); });
    }

    // Touches C++ strings alone, so it needs nothing from the interpreter.
    void finding(const std::string& line) override { c_.findings.push_back(line); }

  private:
    SolvedCalibration& c_;
    InterpreterLink& link_;
};

// The search of `olgui calibrate OPTIONS` on `economy`.
std::unique_ptr<SolvedCalibration> search(const Economy& economy, const std::string& name,
                                          const std::vector<std::string>& options_given,
                                          py::object progress, py::list warnings) {
    auto c = std::make_unique<SolvedCalibration>();
    c->start = std::chrono::steady_clock::now();
    std::vector<std::string> args = {"calibrate"};
    args.insert(args.end(), options_given.begin(), options_given.end());
    const ParsedCommandLine parsed = parse_command_line(args);
    // Whatever would end the command line with an exit status becomes an exception here, so the
    // Python process goes on.
    if (parsed.exit_status) throw InputError(parse_message(parsed.error));
    CommandLine cl = parsed.command_line;
    const ThreadCount threads = run_threads(cl.threads);
    // A py::list passed by value still refers to the caller's list, so the warning shows up there.
    if (!threads.warning.empty()) warnings.append(parse_message(threads.warning));
    // Must come before calibration_options(), which reads the thread count from cl.
    cl.threads = threads.threads;
    c->options = calibration_options(cl);
    c->args = args;
    c->input = name;

    InterpreterLink link(std::move(progress));
    c->options.steady.settings.stop = &link;
    SearchObserver observer(*c, link);
    link.run_released([&] { c->summary = calibrate(economy.inputs, c->options, &observer); },
                      [] { return "not enough memory for the steady states on these grids"; });
    // The link is local to this function while the options live on in the returned object, so the
    // pointer must not stay behind.
    c->options.steady.settings.stop = nullptr;
    return c;
}

// The final steady state `final` in: the fit, the ending and the document.
void finish(SolvedCalibration& c, const SolvedSteadyState& final) {
    // A fresh evaluation replaces c.fit whole, so free and seconds are set after it. The free
    // values are those of the closest evaluation, not read from `final`, which therefore has to be
    // the steady state solved at them.
    c.fit = evaluate_targets(final.s, final.outcome, c.options.targets);
    c.fit.free = c.summary.closest().free;
    c.fit.seconds = final.seconds;
    // Comes before met is read, since met follows from the summary's end, and before the document,
    // which takes in both.
    judge_final_run(c.summary, c.fit, c.options);
    c.met = c.summary.end == CalibrationEnd::met;
    c.document =
        calibration_text({c.options, c.summary, c.fit, c.met, c.input, c.args}, c.seconds());
}

} // namespace

void bind_calibration(py::module_& m) {
    using C = SolvedCalibration;
    // pybind11 holds the object in a unique_ptr by default, matching what search() returns, so
    // Python takes ownership. Vectors are converted to new lists at each access, and changing such
    // a list leaves the calibration as it was. `best` is shown counting from 1: a stored index of
    // 0 reads as 1.
    py::class_<C>(m, "SolvedCalibration")
        .def_property_readonly("keys",
                               [](const C& c) {
                                   std::vector<std::string> keys;
                                   for (const FreeKey& f : c.options.free) keys.push_back(f.key);
                                   return keys;
                               })
        .def_property_readonly("targets",
                               [](const C& c) {
                                   std::vector<std::pair<std::string, double>> t;
                                   for (const Target& x : c.options.targets)
                                       t.emplace_back(x.name, x.wanted);
                                   return t;
                               })
        .def_property_readonly("values", [](const C& c) { return c.summary.closest().free; })
        .def_property_readonly("best", [](const C& c) { return c.summary.best + 1; })
        .def_property_readonly("steady_tolerance",
                               [](const C& c) { return steady_tolerance(c.options); })
        .def_property_readonly(
            "evaluations",
            [](const C& c) {
                std::vector<
                    std::tuple<std::vector<double>, std::vector<double>, std::vector<double>,
                               double, bool, int32_t, std::size_t, double>>
                    rows;
                // Columns are told apart by position alone, and the first three share a type, so
                // swapping them would still compile; keep this order in step with the Python code
                // that unpacks the rows.
                for (const Evaluation& e : c.summary.evaluations)
                    rows.emplace_back(e.free, e.reached, e.errors, e.gap, e.steady, e.iterations,
                                      e.started_from, e.seconds);
                return rows;
            })
        .def_property_readonly("end", [](const C& c) { return end_name(c.summary.end); })
        .def_property_readonly("finding", [](const C& c) { return c.summary.finding; })
        .def_readonly("findings", &C::findings)
        .def_readonly("met", &C::met)
        .def_property_readonly("reached", [](const C& c) { return c.fit.reached; })
        .def_property_readonly("errors", [](const C& c) { return c.fit.errors; })
        .def_readonly("document", &C::document)
        .def("finish", &finish, py::arg("final"));
    m.def("calibration_search", &search, py::arg("economy"), py::arg("name"), py::arg("options"),
          py::arg("progress"), py::arg("warnings"));
}

} // namespace olgui::python
