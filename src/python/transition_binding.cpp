/*
 * Solves the path between two economies held in memory and keeps what Python needs of it. The
 * options are parsed as those of the transition command, with placeholders where the folders would
 * stand, and the solver runs with the lock released while an observer reports steady states and
 * path iterations. The tables, the document and the findings are then made from the finished run.
 * Last, both steady states are moved out of it into the same type a single solve returns, and the
 * rest of the run is dropped.
 */
#include "python/transition_binding.hpp"

#include "app/cli.hpp"
#include "app/thread_count.hpp"
#include "app/transition_command.hpp"
#include "python/economy_binding.hpp"
#include "python/interpreter_link.hpp"
#include "python/steady_state_binding.hpp"
#include "report/transition_json.hpp"
#include "solve/transition.hpp"
#include "solve/verdict.hpp"
#include "toolbox/digest.hpp"
#include "toolbox/input_error.hpp"

#include <pybind11/stl.h>

#include <chrono>
#include <memory>
#include <new>
#include <utility>

namespace olgui::python {

namespace py = pybind11;

namespace {

// The path is kept as finished texts, not as arrays. The steady states are shared, so one taken in
// Python stays alive after the transition is gone.
struct SolvedTransition {
    std::shared_ptr<SolvedSteadyState> base, reform;
    std::string document, csv, cohorts_csv, end;
    std::vector<std::string> findings; // what keeps it from being an equilibrium path
    int32_t periods = 0;
    bool converged = false;
    // With compensate: compensation.csv, compensated_paths.csv, and how its
    // path iterations ended (its findings are among `findings`).
    bool compensated = false;
    std::string compensation_csv, compensated_csv, compensation_end;
    bool compensation_converged = false;
};

class PathObserver final : public TransitionObserver {
  public:
    PathObserver(InterpreterLink& link, int32_t max_iterations,
                 std::chrono::steady_clock::time_point start)
        : link_(link), max_iterations_(max_iterations), start_(start) {}

    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

    void steady_state_done(const char* which, const SteadyState& s,
                           const RunOutcome& outcome) override {
        const Step step{which,
                        s.record.iterations_run(),
                        s.record.planned,
                        s.record.gaps[std::size_t(outcome.reported - 1)].largest(),
                        s.result.agg.knew,
                        seconds()};
        link_.tell([&] { return py::cast(step); });
    }

    void path_iteration_done(const TransitionRun& run) override {
        const TransitionRecord& r = run.result.record;
        // `planned` is the most iterations allowed, so a path that converges early ends below it.
        // The record must already hold this iteration's gap.
        const Step step{"path",        r.iterations_run(),    max_iterations_,
                        r.gaps.back(), run.result.knew_after, seconds()};
        link_.tell([&] { return py::cast(step); });
    }

    void compensated_iteration_done(const TransitionRun& run) override {
        // The solver must have set run.compensated before this call; it is not tested here.
        const TransitionRecord& r = run.compensated->record;
        // Steps are told while the iteration reported is the latest one. A call with the fourth
        // reported after 6 have run tells nothing.
        if (r.reported != r.iterations_run()) return;
        const Step step{"compensated", r.iterations_run(),          max_iterations_,
                        r.gaps.back(), run.compensated->knew_after, seconds()};
        link_.tell([&] { return py::cast(step); });
    }

  private:
    InterpreterLink& link_;
    int32_t max_iterations_;
    std::chrono::steady_clock::time_point start_;
};

// The transition of `olgui transition . . ARGS`, the economies given in
// memory and named `names` in the messages and the document.
std::unique_ptr<SolvedTransition> solve(const Economy& base, const Economy& reform,
                                        const std::pair<std::string, std::string>& names,
                                        const std::vector<std::string>& options_given,
                                        py::object progress, py::list warnings) {
    const auto start = std::chrono::steady_clock::now();
    // The dots fill the two folder arguments so that the parser accepts the line; the economies
    // themselves come from memory. The names go in after parsing, so one that begins with a dash
    // is not taken for an option.
    std::vector<std::string> args = {"transition", ".", "."};
    args.insert(args.end(), options_given.begin(), options_given.end());
    const ParsedCommandLine parsed = parse_command_line(args);
    if (parsed.exit_status) throw InputError(parse_message(parsed.error));
    CommandLine cl = parsed.command_line;
    cl.transition.base = names.first;
    cl.transition.reform = names.second;
    // The document's command line is the one the transition equals.
    cl.args[1] = names.first;
    cl.args[2] = names.second;
    const ThreadCount threads = run_threads(cl.threads);
    if (!threads.warning.empty()) warnings.append(parse_message(threads.warning));
    cl.threads = threads.threads;
    TransitionOptions options = transition_options(cl);
    options.base_name = cl.transition.base;
    options.reform_name = cl.transition.reform;

    InterpreterLink link(std::move(progress));
    // Set after transition_options has built the options, and on the link that run_released is
    // called on, so that a stop seen by the solver is raised in Python.
    options.solve.settings.stop = &link;
    PathObserver observer(link, options.solve.max_iterations, start);
    auto run = std::make_unique<TransitionRun>();
    // Returns normally just when the solve came to its end; otherwise it throws, and the run is
    // freed without any result being made.
    link.run_released(
        [&] { solve_transition(*run, base.inputs, reform.inputs, options, &observer); },
        [&] {
            return "not enough memory for a path of " + std::to_string(options.periods) +
                   " periods on these grids";
        });

    auto out = std::make_unique<SolvedTransition>();
    // Read once, before the tables are made. The document and both steady states get this same
    // figure, so the seconds of each steady state are those of the whole transition.
    const double seconds = observer.seconds();
    // The document names the tables it goes with, as the command's does.
    const std::vector<OutputFile> tables = transition_tables(*run);
    out->csv = tables[0].text;
    out->cohorts_csv = tables[1].text;
    // The digests are of the same texts that Python gets from this object, so the tables must be
    // written unchanged to match the document.
    out->document = transition_document(*run, cl, seconds, digests_of(tables));
    const TransitionRecord& r = run->result.record;
    out->converged = r.converged();
    // An end that was not set is given as "running".
    out->end = r.end ? end_name(*r.end) : "running";
    out->periods = run->result.periods;
    out->findings = transition_findings(*run, names.first, names.second, "the results");
    // Both tests are needed: a compensated path can be there without its compensation, and then
    // the fields keep their defaults of false and empty text.
    if (run->compensated && run->compensated->compensation) {
        const TransitionRecord& c = run->compensated->record;
        out->compensated = true;
        out->compensation_csv = tables[2].text;
        out->compensated_csv = tables[3].text;
        out->compensation_converged = c.converged();
        out->compensation_end = c.end ? end_name(*c.end) : "running";
    }
    // `link` ends with this function while the steady states live on, so neither may keep a
    // pointer to it.
    run->base.settings.stop = run->reform.settings.stop = nullptr;
    // These moves empty the run's steady states, so they come after the tables, the document and
    // the findings, which are made from the whole run.
    out->base = finished(std::move(run->base), run->base_outcome, seconds);
    out->reform = finished(std::move(run->reform), run->reform_outcome, seconds);
    return out;
}

} // namespace

void bind_transition(py::module_& m) {
    using T = SolvedTransition;
    // The default holder is a unique_ptr, which is what solve returns. The texts are methods that
    // copy at each call, so a caller that needs one often should keep it.
    py::class_<T>(m, "SolvedTransition")
        .def("document", [](const T& t) { return t.document; })
        .def("paths_csv", [](const T& t) { return t.csv; })
        .def("cohorts_csv", [](const T& t) { return t.cohorts_csv; })
        .def_readonly("base", &T::base)
        .def_readonly("reform", &T::reform)
        .def_readonly("findings", &T::findings)
        .def_readonly("end", &T::end)
        .def_readonly("periods", &T::periods)
        .def_readonly("converged", &T::converged)
        .def_readonly("compensated", &T::compensated)
        .def("compensation_csv", [](const T& t) { return t.compensation_csv; })
        .def("compensated_paths_csv", [](const T& t) { return t.compensated_csv; })
        .def_readonly("compensation_converged", &T::compensation_converged)
        .def_readonly("compensation_end", &T::compensation_end);
    // `names` is a pair of strings, base first; `options` are the arguments that would follow the
    // two folders.
    m.def("solve_transition", &solve, py::arg("base"), py::arg("reform"), py::arg("names"),
          py::arg("options"), py::arg("progress"), py::arg("warnings"));
}

} // namespace olgui::python
