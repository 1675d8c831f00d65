/*
 * Decides from the files in a scenario's folder whether the run of its inputs is finished, still
 * going, failed or yet to be made. check_scenario asks its questions in a fixed order and the
 * first that fails gives the answer: the folder, the recorded status and its fingerprint, live
 * writers, the exit status, and only then the documents. A transition branches off to
 * check_transition after the exit status, as its document lies in a folder of its own. Nothing is
 * written here.
 */
#include "sweep/finished.hpp"

#include "compare/economy.hpp"
#include "inputs/exit_status.hpp"
#include "inputs/run_choice.hpp"
#include "toolbox/digest.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/replace_file.hpp"
#include "toolbox/text_file.hpp"

#include <cerrno>
#include <csignal>

namespace olgui::sweep {

namespace {

using nlohmann::json;

// Signal 0 delivers nothing and only asks whether the process exists. An error other than ESRCH,
// such as EPERM for another user's process, still means that it does. Pids of 0 and below are kept
// out because kill takes them for groups of processes.
bool alive(long pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

// Leaves `results` and `transition` empty; the two places that find a run finished fill in theirs
// afterwards.
Completion with(Outcome outcome, std::string status, std::string message) {
    Completion c;
    c.outcome = outcome;
    c.status = std::move(status);
    c.message = std::move(message);
    return c;
}

// The last document of its run: all the iterations it was asked for, or
// a run to a tolerance (--tol) that met it, and so stopped there. A run
// that missed its tolerance (`missed`) ends on its best iteration, which
// may come before the last: its document then holds the whole record.
bool is_last_iteration(const json& doc, bool missed) {
    const auto it = doc.find("iteration"), of = doc.find("iterations");
    // A document without both counts, or whose iteration is no integer, cannot show that it is the
    // last.
    if (it == doc.end() || of == doc.end() || !it->is_number_integer()) return false;
    const auto c = doc.find("convergence");
    const bool to_tolerance = c != doc.end() && c->is_object() && c->contains("tolerance") &&
                              (*c)["tolerance"].is_number();
    // A missing `converged` counts as true and a missing `iterations_run` as null, so a document
    // lacking either does not pass. One with iteration 33, iterations 40, iterations_run 40 and
    // converged false does.
    if (missed)
        return to_tolerance && c->value("converged", true) == false &&
               c->value("iterations_run", json()) == *of;
    // Iteration 40 of 40 passes, and so does 12 of 40 when the record has a tolerance and says
    // that it converged.
    return *it == *of || (to_tolerance && c->value("converged", false) == true);
}

// A count the document lacks is printed as null.
std::string iteration_text(const json& doc) {
    return "results.json holds iteration " + doc.value("iteration", json()).dump() + " of " +
           doc.value("iterations", json()).dump() + ": the run ended before its last";
}

// The rest of the check of a transition whose status says that it ended
// with exit status 0 or 3 for these inputs.
Completion check_transition(const Scenario& s, const Status& status) {
    const std::string code = std::to_string(status.exit_status);
    const std::string path = (s.dir / files::transition / files::transition_document).string();
    const FileText text = read_text_file(path);
    if (text.status != FileStatus::ok)
        return with(Outcome::failed, code,
                    std::string(files::transition) + "/" + files::transition_document +
                        " is missing or unreadable");
    // The digest is of the text as read, so it is compared before parsing: a document replaced
    // since the run ended is turned away even if it is well formed.
    if (digest_of(text.text) != status.document)
        return with(Outcome::failed, "mismatched",
                    std::string(files::transition) + "/" + files::transition_document +
                        " is not the document its run left");
    Completion c = with(Outcome::finished, code, status.message);
    try {
        // Parsing without exceptions gives a discarded value for malformed text, where json's own
        // exception would pass by the catch below, which takes only InputError.
        c.transition = compare::transition_outcome(json::parse(text.text, nullptr, false), path);
    } catch (const InputError& e) {
        return with(Outcome::failed, code, e.what());
    }
    if (!c.transition.ended())
        return with(Outcome::failed, "incomplete",
                    std::string(files::transition_document) +
                        " holds a path iteration before the last");
    return c;
}

} // namespace

Completion check_scenario(const Scenario& s) {
    const std::string problem = scenario_folder_problem(s.dir);
    if (!problem.empty()) {
        std::error_code ec;
        // symlink_status does not follow a link, so a link that points nowhere counts as something
        // there and is refused, while a folder not yet made is simply not run.
        if (!std::filesystem::exists(std::filesystem::symlink_status(s.dir, ec)))
            return with(Outcome::not_run, "", "not run");
        return with(Outcome::failed, "refused", s.name + " " + problem);
    }
    if (!s.refused.empty()) return with(Outcome::failed, "refused", s.refused);
    Status status;
    if (!read_status(s.dir, status)) return with(Outcome::not_run, "", "not run");
    if (status.fingerprint != s.fingerprint)
        return with(Outcome::not_run, "", "not run with these inputs");
    const std::string results_path = (s.dir / files::results).string();
    const std::filesystem::path documents = s.dir / files::transition;
    // A negative exit status is one whose run has recorded no end, and then the process decides.
    // Live temporaries of any of the four documents count whatever the exit status says.
    if ((status.exit_status < 0 && alive(status.pid)) || has_live_temporaries(results_path) ||
        has_live_temporaries((s.dir / files::report).string()) ||
        has_live_temporaries((documents / files::transition_document).string()) ||
        has_live_temporaries((documents / files::paths).string()))
        return with(Outcome::running, "running",
                    "a run is still writing here" +
                        (alive(status.pid) ? " (process " + std::to_string(status.pid) + ")"
                                           : std::string()));
    // Must follow the check for writers: only once none is alive does a missing end mean that the
    // run was stopped.
    if (status.exit_status < 0)
        return with(Outcome::not_run, "", "the run was stopped before its end");
    // A missed tolerance goes on to the document checks like exit status 0, but is_last_iteration
    // then asks for different evidence.
    const bool missed = status.exit_status == exit_tolerance_missed;
    if (status.exit_status != 0 && !missed)
        return with(Outcome::failed, std::to_string(status.exit_status), status.message);
    if (!s.transition_base.empty()) return check_transition(s, status);

    const FileText text = read_text_file(results_path);
    // An unreadable file and malformed text both end in the failure below, since a discarded value
    // is no object and nothing throws.
    json doc = json::parse(text.text, nullptr, false);
    if (text.status != FileStatus::ok || !doc.is_object() || !doc.contains("results") ||
        !doc["results"].is_object())
        return with(Outcome::failed, std::to_string(status.exit_status),
                    std::string(files::results) + " is missing or unreadable");
    // A document that says whether its run had ended is taken at its word.
    const auto complete = doc.find("complete");
    // Only the boolean true passes as `complete`; without that entry the iteration counts decide.
    if (complete != doc.end() ? *complete != true : !is_last_iteration(doc, missed))
        return with(Outcome::failed, "incomplete", iteration_text(doc));
    if (const compare::ReportPair pair = compare::report_pair(doc, s.dir);
        pair == compare::ReportPair::missing || pair == compare::ReportPair::other)
        return with(Outcome::failed, "mismatched",
                    std::string(files::report) + (pair == compare::ReportPair::missing
                                                      ? " is missing"
                                                      : " is not the report of the iteration "
                                                        "results.json holds"));
    // A document without a fingerprint compares as null and fails here too.
    if (doc.value("fingerprint", json()) != s.fingerprint)
        return with(Outcome::failed, "other inputs",
                    "results.json is not of this scenario's inputs (its fingerprint differs)");
    Completion c = with(Outcome::finished, std::to_string(status.exit_status), status.message);
    // Moved only now, after the last check that reads the document.
    c.results = std::move(doc);
    return c;
}

} // namespace olgui::sweep
