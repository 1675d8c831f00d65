/*
 * Solves a steady state for Python as if its options had come from the command line. The economy's
 * changes and the caller's arguments are joined into one command line and parsed, and the solver
 * runs with the interpreter's lock released while an observer passes its iterations to the
 * progress callable. The solved state then moves into a shared object, where its report, verdict
 * and warning are made once. Python gets the large arrays as views on that object, so their
 * storage must not be moved or resized afterwards.
 */
#include "python/steady_state_binding.hpp"

#include "app/cli.hpp"
#include "app/run_command.hpp"
#include "app/thread_count.hpp"
#include "compare/economy.hpp"
#include "python/array_view.hpp"
#include "python/interpreter_link.hpp"
#include "report/json_results.hpp"
#include "report/report.hpp"
#include "solve/start_document.hpp"
#include "solve/verdict.hpp"
#include "toolbox/clock.hpp"
#include "toolbox/digest.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/replace_file.hpp"

#include <nlohmann/json.hpp>
#include <pybind11/stl.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <sstream>

namespace olgui::python {

namespace py = pybind11;

std::string parse_message(std::string error) {
    // Searching from position 0 tests the start of the text alone; 7 is the length of the prefix.
    // "olgui: bad value (see olgui --help)\n" ends up as "bad value".
    if (error.rfind("olgui: ", 0) == 0) error.erase(0, 7);
    // Cuts from the last such pointer to the end, the newline included. The next step therefore
    // matters for a message without a pointer.
    if (const std::size_t see = error.rfind(" (see "); see != std::string::npos) error.erase(see);
    if (!error.empty() && error.back() == '\n') error.pop_back();
    return error;
}

std::shared_ptr<SolvedSteadyState> finished(SteadyState&& s, const RunOutcome& outcome,
                                            double seconds) {
    auto solved = std::make_shared<SolvedSteadyState>();
    // The texts below are made from solved->s, since `s` has been moved from after this line.
    solved->s = std::move(s);
    // The stop request is an InterpreterLink local to the function that ran the solve; the result
    // outlives it and must not keep the pointer.
    solved->s.settings.stop = nullptr;
    solved->outcome = outcome;
    solved->seconds = seconds;
    solved->report = report_text(solved->s.view(), MYDATE());
    solved->verdict = verdict(solved->s, outcome);
    solved->warning = grid_end_warning(solved->s);
    return solved;
}

namespace {

// Holds references to the command line and the link, so it must not outlive the call that made
// them. Its callbacks run with the lock released, and tell takes it for the progress call.
class SolveObserver final : public RunObserver {
  public:
    SolveObserver(const CommandLine& cl, InterpreterLink& link,
                  std::chrono::steady_clock::time_point start)
        : cl_(cl), link_(link), start_(start) {}

    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

    void inputs_read(RunInputs& inputs, std::string_view parameters,
                     std::string_view profile) override {
        // Taken from the full command line, so the --set options added for the economy's changes
        // count in it.
        inputs.fingerprint = run_fingerprint(cl_, parameters, profile);
    }

    void iteration_done(const RunView& r, bool /*last*/) override {
        // The best iteration's report again at the end is no step forward.
        if (r.it.q != r.record.iterations_run()) return;
        const Step step{"iteration",   r.it.q,   r.record.planned, r.record.gaps.back().largest(),
                        r.it.agg.knew, seconds()};
        // The cast makes a Python object and so needs the lock; as a lambda it runs inside tell,
        // after the lock is taken. With progress None it does not run.
        link_.tell([&] { return py::cast(step); });
    }

  private:
    const CommandLine& cl_;
    InterpreterLink& link_;
    std::chrono::steady_clock::time_point start_;
};

// The steady state of `economy` as `olgui ARGS --set ...` would solve it
// in the economy's folder, the results document `start_json` (of a
// SteadyState given as start=) giving its first guesses when set. Called
// with the interpreter's lock held.
std::shared_ptr<SolvedSteadyState> solve(const Economy& economy, std::vector<std::string> args,
                                         const std::optional<std::string>& start_json,
                                         py::object progress, py::list warnings) {
    // The clock starts before the arguments are parsed and a start document is read, so the
    // seconds told include both.
    const auto start = std::chrono::steady_clock::now();
    // The changes made to the economy are --set options of the command
    // line: its fingerprint and its recorded arguments name them.
    for (const std::string& set : economy.sets) {
        args.push_back("--set");
        args.push_back(set);
    }
    const ParsedCommandLine parsed = parse_command_line(args);
    // The exception reaches Python as olgui's InputError, a kind of ValueError, instead of ending
    // the process.
    if (parsed.exit_status) throw InputError(parse_message(parsed.error));
    CommandLine cl = parsed.command_line;
    cl.args = args;
    const ThreadCount threads = run_threads(cl.threads);
    // Goes into the caller's list, which is changed in place.
    if (!threads.warning.empty()) warnings.append(parse_message(threads.warning));
    cl.threads = threads.threads;

    SolveOptions options = run_options(cl).solve;
    const Parameters& par = economy.inputs.par;
    // A start file named in the arguments wins over the document given in memory. It is also
    // recorded by name, while the one in memory has no name to record.
    if (!cl.start_file.empty()) {
        options.start = start_from_document(cl.start_file, par);
        options.start_document = cl.start_file;
    } else if (start_json) {
        options.start = start_from_economy(
            compare::economy_of(nlohmann::json::parse(*start_json), "(a SteadyState)"), par);
    }

    // Declared outside the lambda because the memory message reads `s` after the solve has failed.
    SteadyState s;
    RunOutcome outcome;
    s.inputs.command_line = cl.args;
    InterpreterLink link(std::move(progress));
    options.settings.stop = &link;
    SolveObserver observer(cl, link, start);
    Console quiet(nullptr);
    // The second lambda is called when an allocation failed, with the lock held again. After an
    // interruption or an exception this call throws, so no half-solved state is returned.
    link.run_released(
        [&] { outcome = solve_steady_state(s, economy.inputs, options, quiet, &observer); },
        [&] { return memory_message(s); });
    // The seconds are read before finished starts, so making the report is not counted.
    return finished(std::move(s), outcome, observer.seconds());
}

std::string results_document(const SolvedSteadyState& r, const std::string& report_name) {
    RunRecord record;
    record.complete = true;
    // Without a name the document mentions no report. With one it carries the digest of the text
    // in memory, which matches the file as long as that text is written unchanged.
    if (!report_name.empty()) {
        record.report_file = report_name;
        record.report_digest = digest_of(r.report);
    }
    return results_text(r.s.view(), r.seconds, record);
}

} // namespace

void bind_steady_state(py::module_& m) {
    py::class_<Step>(m, "Step")
        .def_readonly("what", &Step::what)
        .def_readonly("iteration", &Step::iteration)
        .def_readonly("planned", &Step::planned)
        .def_readonly("gap", &Step::gap)
        .def_readonly("knew", &Step::knew)
        .def_readonly("seconds", &Step::seconds)
        .def("__repr__", [](const Step& s) {
            // Text and gap go through Python's own repr, giving for instance
            // Step(what='iteration', iteration=3, planned=20, gap=0.001). The capital and the
            // seconds are left out.
            return "Step(what=" + py::repr(py::str(s.what)).cast<std::string>() +
                   ", iteration=" + std::to_string(s.iteration) +
                   ", planned=" + std::to_string(s.planned) +
                   ", gap=" + py::repr(py::float_(s.gap)).cast<std::string>() + ")";
        });

    using S = SolvedSteadyState;
    // The holder is a shared_ptr because finished returns one and a solved transition holds its
    // two steady states the same way.
    py::class_<S, std::shared_ptr<S>>(m, "SolvedSteadyState")
        .def("document", &results_document, py::arg("report_name") = "")
        .def_readonly("report", &S::report)
        .def_readonly("verdict", &S::verdict)
        .def_readonly("warning", &S::warning)
        .def_readonly("seconds", &S::seconds)
        .def_property_readonly("end", [](const S& r) { return end_name(r.outcome.end); })
        .def_property_readonly("iteration", [](const S& r) { return r.outcome.reported; })
        .def_property_readonly("iterations_run",
                               [](const S& r) { return r.s.record.iterations_run(); })
        .def_property_readonly(
            "converged", [](const S& r) { return r.s.record.converged_at(r.outcome.reported); })
        .def_property_readonly(
            "distribution",
            [](py::object self) { return array_view(self.cast<const S&>().s.dist.mass, self); })
        .def_property_readonly(
            "value",
            [](py::object self) { return array_view(self.cast<const S&>().s.households.v, self); })
        .def_property_readonly("consumption",
                               [](py::object self) {
                                   // `self` is taken as a Python object, not as const S&, because
                                   // array_view needs the array's owner as well as its data.
                                   return array_view(self.cast<const S&>().s.households.copt, self);
                               })
        .def_property_readonly("savings_index",
                               [](py::object self) {
                                   return array_view(self.cast<const S&>().s.households.kopt, self);
                               })
        .def_property_readonly("hours",
                               [](py::object self) {
                                   return array_view(self.cast<const S&>().s.households.lopt, self);
                               })
        .def_property_readonly(
            "asset_grid",
            [](py::object self) { return array_view(self.cast<const S&>().s.grid.kgrid, self); })
        .def_property_readonly(
            "labour_grid",
            [](py::object self) { return array_view(self.cast<const S&>().s.grid.xgrid, self); })
        .def(
            "write",
            [](const S& r, const std::string& folder) {
                namespace fs = std::filesystem;
                // The report goes first: if writing it throws, no new results.json is left naming
                // a report that was not written.
                replace_file((fs::path(folder) / "fa1a.txt").string(), r.report);
                replace_file((fs::path(folder) / "results.json").string(),
                             results_document(r, "fa1a.txt"));
            },
            py::arg("folder"));

    // start_document is the text of a document or None, not a path.
    m.def("solve", &solve, py::arg("inputs"), py::arg("args"), py::arg("start_document"),
          py::arg("progress"), py::arg("warnings"));
    m.def("results_keys", &results_keys);
}

} // namespace olgui::python
