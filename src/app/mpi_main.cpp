// olgui-sweep-mpi FILE -o OUT: a sweep under MPI. Rank 0 lays out the
// scenarios, hands them out one at a time to the ranks that ask for work
// and writes OUT/summary.csv; it runs none itself unless it is alone. The
// other ranks run the scenarios as olgui processes, the program beside
// this one, with their share of their node's cores.
#include "app/cli.hpp"
#include "sweep/output_lock.hpp"
#include "sweep/runner.hpp"
#include "sweep/scenario_dir.hpp"
#include "sweep/sweep_command.hpp"
#include "sweep/transition_sweep.hpp"

#include <mpi.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace olgui;
using namespace olgui::sweep;
using nlohmann::json;
namespace fs = std::filesystem;

// A worker asks with the outcome of its last scenario (empty at first);
// rank 0 answers with the next scenario or tells it to stop.
enum Tag : int { ask = 1, work = 2, stop = 3 };

void send(const std::string& text, int to, int tag) {
    MPI_Send(text.data(), static_cast<int>(text.size()), MPI_CHAR, to, tag, MPI_COMM_WORLD);
}

// Communication errors are returned rather than fatal, so that the leader
// can write its summary before it stops.
void check(int rc) {
    if (rc == MPI_SUCCESS) return;
    char text[MPI_MAX_ERROR_STRING];
    int length = 0;
    MPI_Error_string(rc, text, &length);
    throw std::runtime_error("a rank is lost: " + std::string(text, std::size_t(length)));
}

std::string receive(const MPI_Status& probed) {
    int length = 0;
    MPI_Get_count(&probed, MPI_CHAR, &length);
    std::string text(static_cast<std::size_t>(length), '\0');
    check(MPI_Recv(text.data(), length, MPI_CHAR, probed.MPI_SOURCE, probed.MPI_TAG, MPI_COMM_WORLD,
                   MPI_STATUS_IGNORE));
    return text;
}

// The leader takes SIGINT, SIGTERM and SIGHUP in its loop rather than in a
// handler: they stay blocked and are looked for between messages.
class LeaderSignals {
  public:
    LeaderSignals() {
        sigemptyset(&set_);
        for (const int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set_, sig);
        pthread_sigmask(SIG_BLOCK, &set_, &old_);
    }
    ~LeaderSignals() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    LeaderSignals(const LeaderSignals&) = delete;
    LeaderSignals& operator=(const LeaderSignals&) = delete;

    // A signal that came, or 0.
    int taken() const {
        const timespec now{0, 0};
        const int sig = sigtimedwait(&set_, nullptr, &now);
        return sig > 0 ? sig : 0;
    }

  private:
    sigset_t set_, old_;
};

// The cores the ranks of this node may use, shared among the workers on
// it, but no more than this rank is bound to.
int thread_share(int rank) {
    MPI_Comm node;
    MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, rank, MPI_INFO_NULL, &node);
    int ranks = 1, leaders = 0;
    const int leader = rank == 0 ? 1 : 0;
    MPI_Comm_size(node, &ranks);
    MPI_Allreduce(&leader, &leaders, 1, MPI_INT, MPI_SUM, node);
    cpu_set_t own, usable;
    CPU_ZERO(&own);
    if (sched_getaffinity(0, sizeof own, &own) != 0) CPU_SET(0, &own);
    MPI_Allreduce(&own, &usable, static_cast<int>(sizeof own), MPI_BYTE, MPI_BOR, node);
    MPI_Comm_free(&node);
    const int workers = std::max(1, ranks - leaders);
    return std::clamp(CPU_COUNT(&usable) / workers, 1, std::max(1, CPU_COUNT(&own)));
}

// Hands the scenarios out to the worker ranks as they ask, until all are
// done; returns the signal that stopped it, or 0.
int hand_out(const Plan& plan, const std::vector<const Scenario*>& todo, int ranks,
             Progress& progress) {
    const LeaderSignals signals;
    std::size_t next = 0;
    int working = ranks - 1;
    auto last_tick = std::chrono::steady_clock::now();
    while (working > 0) {
        // mpirun ends the other ranks with SIGTERM when one dies.
        if (const int sig = signals.taken(); sig != 0) return sig;
        int waiting = 0;
        MPI_Status probed;
        check(MPI_Iprobe(MPI_ANY_SOURCE, ask, MPI_COMM_WORLD, &waiting, &probed));
        if (!waiting) {
            // A blocking receive would keep a core busy polling.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (std::chrono::steady_clock::now() - last_tick > std::chrono::seconds(1)) {
                last_tick = std::chrono::steady_clock::now();
                progress.tick();
            }
            continue;
        }
        const std::string outcome = receive(probed);
        if (!outcome.empty()) {
            const json o = json::parse(outcome);
            progress.ended(plan.scenarios.at(o["index"].get<std::size_t>() - 1).name,
                           o["exit_status"], o["message"]);
        }
        if (next < todo.size()) {
            const Scenario& s = *todo[next++];
            const json job = {
                {"index", s.index},      {"name", s.name},
                {"dir", s.dir.string()}, {"fingerprint", s.fingerprint},
                {"options", s.options},  {"transition_base", s.transition_base.string()}};
            send(job.dump(), probed.MPI_SOURCE, work);
            progress.started();
        } else {
            send("", probed.MPI_SOURCE, stop);
            --working;
        }
    }
    return 0;
}

int lead(const sweep::SweepRequest& cl, const std::string& olgui, int ranks) {
    auto fail = [](const std::string& message, int status) {
        std::cerr << "olgui: " << message << '\n' << std::flush;
        return status;
    };
    int status = 0;
    Plan plan;
    std::optional<OutputLock> lock;
    std::vector<const Scenario*> todo;
    try {
        if (::access(olgui.c_str(), X_OK) != 0)
            throw InputError("cannot run " + olgui + ": olgui-sweep-mpi runs the olgui beside it");
        plan = make_plan(cl);
        if (cl.sweep.strict) check_all_inputs(plan, std::cerr);
        claim_output_folder(plan.out);
        lock.emplace(plan.out, true);
        write_all_inputs(plan, std::cerr, cl.quiet);
        todo = unfinished(plan, cl.sweep.force);
        write_start_summary(plan, todo);
    } catch (const InputError& e) {
        status = fail(e.what(), 2);
    } catch (const std::exception& e) {
        status = fail(e.what(), 1);
    }
    MPI_Bcast(&status, 1, MPI_INT, 0, MPI_COMM_WORLD);
    if (status != 0) return status;

    const auto start = std::chrono::steady_clock::now();
    Progress progress(
        std::cerr, isatty(STDERR_FILENO) == 1, cl.quiet, plan.scenarios.size(), [start] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        });
    progress.finished_before(plan.scenarios.size() - todo.size() - refused_count(plan));
    try {
        if (!cl.quiet)
            progress.note("olgui-sweep-mpi: " + to_run_text(todo.size(), plan.scenarios.size()) +
                          (todo.empty() ? ""
                           : ranks == 1 ? " on rank 0 alone"
                                        : " on " + std::to_string(ranks - 1) + " worker ranks"));
        // The workers wait, with little use of their cores, while rank 0
        // solves the base's steady state on its node's.
        if (plan.base) {
            note_refusals(plan, progress);
            if (const int stop = solve_base_before(cl, plan, olgui, progress, std::cerr,
                                                   isatty(STDERR_FILENO) == 1, todo.empty());
                stop != 0) {
                if (stop > 0) {
                    write_summary(plan, progress, std::cerr, true, false);
                    end_by_signal(stop);
                }
                todo.clear(); // the workers are told to stop, and the summary says why
            }
        }
        if (ranks == 1) {
            const PoolSize size = plan_pool(available_cores(), todo.size(), 1, cl.threads);
            const int stop =
                run_pool(todo, {olgui, size.threads, cl.run_choice(), cl.sweep.transition_words}, 1,
                         progress);
            const int summary_status = write_summary(plan, progress, std::cerr, cl.quiet);
            if (stop != 0) end_by_signal(stop);
            return summary_status;
        }
        if (const int sig = hand_out(plan, todo, ranks, progress); sig != 0) {
            progress.note("olgui-sweep-mpi: " + std::string(strsignal(sig)) +
                          ": stopped; writing the summary of what finished");
            write_summary(plan, progress, std::cerr, cl.quiet, false);
            end_by_signal(sig);
        }
        return write_summary(plan, progress, std::cerr, cl.quiet);
    } catch (const std::exception& e) {
        progress.finish();
        fail(e.what(), 1);
        // What finished is kept, so that a resume runs only the rest.
        try {
            write_summary(plan, progress, std::cerr, cl.quiet);
        } catch (const std::exception& e2) {
            fail(e2.what(), 1);
        }
        MPI_Abort(MPI_COMM_WORLD, 1);
        return 1;
    }
}

int serve(const sweep::SweepRequest& cl, const std::string& olgui, int threads) {
    int status = 0;
    MPI_Bcast(&status, 1, MPI_INT, 0, MPI_COMM_WORLD);
    if (status != 0) return status;
    const RunSetup setup{olgui, cl.threads > 0 ? cl.threads : threads, cl.run_choice(),
                         cl.sweep.transition_words};
    std::string outcome;
    for (;;) {
        send(outcome, 0, ask);
        // A blocking probe would keep a core busy polling while rank 0
        // solves the base of a sweep of transitions, or the others run.
        MPI_Status probed;
        for (int waiting = 0;;) {
            check(MPI_Iprobe(0, MPI_ANY_TAG, MPI_COMM_WORLD, &waiting, &probed));
            if (waiting) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const std::string message = receive(probed);
        if (probed.MPI_TAG == stop) return 0;
        const json job = json::parse(message);
        Scenario s;
        s.index = job["index"];
        s.name = job["name"];
        s.dir = job["dir"].get<std::string>();
        s.fingerprint = job["fingerprint"];
        s.options = job["options"];
        s.transition_base = job.value("transition_base", std::string());
        Status result;
        try {
            result = run_one(s, setup);
        } catch (const std::exception& e) {
            result = {s.fingerprint, 1, e.what(), 0, s.options};
        }
        outcome = json{{"index", s.index},
                       {"exit_status", result.exit_status},
                       {"message", result.message}}
                      .dump();
    }
}

} // namespace

int main(int argc, char** argv) {
    // The manual page, for the build, where no MPI need be running.
    if (argc == 2 && std::strcmp(argv[1], "--man") == 0) {
        std::cout << mpi_sweep_man_page() << std::flush;
        return 0;
    }
    // Blocked before MPI starts its own threads, so that they inherit the
    // mask and a SIGTERM reaches the leader's loop rather than ending the
    // leader in one of them. The workers take them back on their main thread.
    sigset_t stops, old;
    sigemptyset(&stops);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, sig);
    pthread_sigmask(SIG_BLOCK, &stops, &old);
    MPI_Init(&argc, &argv);
    int rank = 0, ranks = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    if (rank != 0) pthread_sigmask(SIG_SETMASK, &old, nullptr);
    MPI_Comm_size(MPI_COMM_WORLD, &ranks);
    MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN);

    // Every rank parses the same arguments and so ends the same way.
    const ParsedCommandLine parsed = parse_mpi_sweep_command_line({argv + 1, argv + argc});
    if (parsed.exit_status) {
        if (rank == 0) {
            std::cout << parsed.output << std::flush;
            if (!parsed.error.empty()) std::cerr << parsed.error << '\n';
        }
        MPI_Finalize();
        return *parsed.exit_status;
    }
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    const std::string olgui = ((ec ? fs::path(argv[0]) : self).parent_path() / "olgui").string();

    const int threads = thread_share(rank);
    const int status = rank == 0 ? lead(sweep_request(parsed.command_line), olgui, ranks)
                                 : serve(sweep_request(parsed.command_line), olgui, threads);
    MPI_Finalize();
    return status;
}
