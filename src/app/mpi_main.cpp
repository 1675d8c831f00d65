// olgui-sweep-mpi FILE -o OUT: a sweep under MPI. Rank 0 lays out the
// scenarios, hands them out one at a time to the ranks that ask for work
// and writes OUT/summary.csv; it runs none itself unless it is alone. The
// other ranks run the scenarios as olgui processes, the program beside
// this one, with their share of their node's cores.
#include "app/cli.hpp"
#include "sweep/runner.hpp"
#include "sweep/sweep_command.hpp"

#include <mpi.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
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

std::string receive(const MPI_Status& probed) {
    int length = 0;
    MPI_Get_count(&probed, MPI_CHAR, &length);
    std::string text(static_cast<std::size_t>(length), '\0');
    MPI_Recv(text.data(), length, MPI_CHAR, probed.MPI_SOURCE, probed.MPI_TAG, MPI_COMM_WORLD,
             MPI_STATUS_IGNORE);
    return text;
}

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

int lead(const sweep::SweepRequest& cl, const std::string& olgui, int ranks) {
    auto fail = [](const std::string& message, int status) {
        std::cerr << "olgui: " << message << '\n' << std::flush;
        return status;
    };
    int status = 0;
    Plan plan;
    std::vector<const Scenario*> todo;
    try {
        if (::access(olgui.c_str(), X_OK) != 0)
            throw InputError("cannot run " + olgui + ": olgui-sweep-mpi runs the olgui beside it");
        plan = make_plan(cl);
        if (cl.sweep.strict) check_all_inputs(plan, std::cerr);
        std::error_code ec;
        fs::create_directories(plan.out, ec);
        if (ec) throw InputError("cannot create " + plan.out.string() + ": " + ec.message());
        write_all_inputs(plan);
        todo = unfinished(plan, cl.sweep.force);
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
    progress.finished_before(plan.scenarios.size() - todo.size());
    try {
        if (!cl.quiet)
            progress.note("olgui-sweep-mpi: " + to_run_text(todo.size(), plan.scenarios.size()) +
                          (todo.empty() ? ""
                           : ranks == 1 ? " on rank 0 alone"
                                        : " on " + std::to_string(ranks - 1) + " worker ranks"));
        if (ranks == 1) {
            const PoolSize size = plan_pool(available_cores(), todo.size(), 1, cl.threads);
            run_pool(todo, {olgui, size.threads, cl.iterations}, 1, progress);
        } else {
            std::size_t next = 0;
            int working = ranks - 1;
            auto last_tick = start;
            while (working > 0) {
                int waiting = 0;
                MPI_Status probed;
                MPI_Iprobe(MPI_ANY_SOURCE, ask, MPI_COMM_WORLD, &waiting, &probed);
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
                    const json job = {{"index", s.index},
                                      {"name", s.name},
                                      {"dir", s.dir.string()},
                                      {"fingerprint", s.fingerprint}};
                    send(job.dump(), probed.MPI_SOURCE, work);
                    progress.started();
                } else {
                    send("", probed.MPI_SOURCE, stop);
                    --working;
                }
            }
        }
        return write_summary(plan, progress, std::cerr, cl.quiet);
    } catch (const std::exception& e) {
        progress.finish();
        fail(e.what(), 1);
        MPI_Abort(MPI_COMM_WORLD, 1);
        return 1;
    }
}

int serve(const sweep::SweepRequest& cl, const std::string& olgui, int threads) {
    int status = 0;
    MPI_Bcast(&status, 1, MPI_INT, 0, MPI_COMM_WORLD);
    if (status != 0) return status;
    const RunSetup setup{olgui, cl.threads > 0 ? cl.threads : threads, cl.iterations};
    std::string outcome;
    for (;;) {
        send(outcome, 0, ask);
        MPI_Status probed;
        MPI_Probe(0, MPI_ANY_TAG, MPI_COMM_WORLD, &probed);
        const std::string message = receive(probed);
        if (probed.MPI_TAG == stop) return 0;
        const json job = json::parse(message);
        Scenario s;
        s.index = job["index"];
        s.name = job["name"];
        s.dir = job["dir"].get<std::string>();
        s.fingerprint = job["fingerprint"];
        Status result;
        try {
            result = run_one(s, setup);
        } catch (const std::exception& e) {
            result = {s.fingerprint, 1, e.what()};
        }
        outcome = json{{"index", s.index},
                       {"exit_status", result.exit_status},
                       {"message", result.message}}
                      .dump();
    }
}

} // namespace

int main(int argc, char** argv) {
    MPI_Init(&argc, &argv);
    int rank = 0, ranks = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &ranks);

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
