#include "model/memory.hpp"

#include "model/convergence.hpp"
#include "model/distribution.hpp"
#include "model/household_solution.hpp"
#include "model/iteration_result.hpp"
#include "model/statistics.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <new>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace olgui {

namespace {

constexpr double unknown = std::numeric_limits<double>::infinity();

// The number after `key` in /proc/meminfo, in bytes; infinite when missing.
double meminfo_bytes(const std::string& text, const std::string& key) {
    const auto at = text.find("\n" + key + ":");
    if (at == std::string::npos) return unknown;
    std::istringstream in(text.substr(at + key.size() + 2));
    double kilobytes = 0;
    return in >> kilobytes ? kilobytes * 1024 : unknown;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// What the system can give without taking memory from others: the memory
// it counts as available (free, and caches it can drop) and the free swap.
double system_available() {
    const std::string text = "\n" + file_text("/proc/meminfo");
    const double available = meminfo_bytes(text, "MemAvailable");
    const double swap = meminfo_bytes(text, "SwapFree");
    return available + (swap < unknown ? swap : 0);
}

// What a limit of this process leaves beyond `used`: RLIMIT_AS limits the
// address space, RLIMIT_DATA (since Linux 4.7) the private mappings too.
double limit_left(int resource, double used) {
    rlimit r{};
    if (getrlimit(resource, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return unknown;
    return std::max(0.0, double(r.rlim_cur) - used);
}

// The address space and the data of this process, in bytes, from
// /proc/self/statm (pages: size, resident, shared, text, lib, data).
void mapped_now(double& address_space, double& data) {
    std::istringstream in(file_text("/proc/self/statm"));
    double size = 0, resident = 0, shared = 0, text = 0, lib = 0, pages = 0;
    address_space = data = 0;
    if (!(in >> size >> resident >> shared >> text >> lib >> pages)) return;
    const double page = double(sysconf(_SC_PAGESIZE));
    address_space = size * page;
    data = pages * page;
}

// The value of `key` in a memory.stat text ("key value" lines), 0 when missing.
double stat_value(const std::string& text, const std::string& key) {
    std::istringstream lines(text);
    for (std::string name; lines >> name;) {
        double value = 0;
        if (!(lines >> value)) break;
        if (name == key) return value;
    }
    return 0;
}

// What the memory controllers of the cgroups this process is in (and their
// parents) leave: version 2 (memory.max, memory.current) or version 1
// (memory.limit_in_bytes, memory.usage_in_bytes), as a batch system sets
// them for a job.
double cgroup_left() {
    std::istringstream lines(file_text("/proc/self/cgroup"));
    double left = unknown;
    for (std::string line; std::getline(lines, line);) {
        const auto a = line.find(':'), b = line.find(':', a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        const std::string controllers = line.substr(a + 1, b - a - 1);
        std::string path = line.substr(b + 1);
        const bool v2 = line.compare(0, a, "0") == 0 && controllers.empty();
        if (!v2 && controllers.find("memory") == std::string::npos) continue;
        const std::string root = v2 ? "/sys/fs/cgroup" : "/sys/fs/cgroup/memory";
        const char* limit = v2 ? "/memory.max" : "/memory.limit_in_bytes";
        const char* usage = v2 ? "/memory.current" : "/memory.usage_in_bytes";
        // The usage counts the page cache; what of it is inactive goes
        // first when the group is short.
        const char* cache = v2 ? "inactive_file" : "total_inactive_file";
        while (true) {
            double max = 0, current = 0;
            std::istringstream l(file_text(root + path + limit)), u(file_text(root + path + usage));
            if (l >> max && u >> current) {
                const double reclaimable =
                    stat_value(file_text(root + path + "/memory.stat"), cache);
                left = std::min(left, std::max(0.0, max - current + reclaimable));
            }
            if (path.empty() || path == "/") break;
            path = path.substr(0, path.rfind('/'));
        }
    }
    return left;
}

} // namespace

double memory_available() {
    double address_space = 0, data = 0;
    mapped_now(address_space, data);
    return std::min({system_available(), cgroup_left(), limit_left(RLIMIT_AS, address_space),
                     limit_left(RLIMIT_DATA, data)});
}

double grid_bytes(int32_t nk, int32_t nl) {
    const double k = nk > 0 ? nk : 0, l = nl > 0 ? nl : 0;
    // kgrid, xgrid; ygrid; the double copies of kgrid, xgrid and their masses.
    return k * (sizeof(float) + 3 * sizeof(double)) + l * (sizeof(float) + 2 * sizeof(double)) +
           double(nw + ne + ne * ne) * sizeof(float);
}

double record_bytes(int32_t nq) {
    // Per iteration: its capital; the gaps of the convergence record (six
    // doubles, in a vector that may hold twice what it uses); the line of
    // kq in the report (some 20 bytes); and the eight per-iteration arrays
    // of the results document, each entry a value of its tree and its
    // text. All are held at once while the documents are written.
    constexpr double gaps = 2 * sizeof(IterationGaps), report_line = 24, document = 8 * 48.0;
    return double(nq > 0 ? nq : 0) * (2 * sizeof(double) + gaps + report_line + document);
}

double steady_state_bytes(int32_t nk, int32_t nl, int32_t nq, bool keeps_best, AssetChoice assets) {
    const double one_result = Statistics::bytes(nk, nl) + sizeof(IterationResult);
    // With a tolerance the grid's asset points and hours of one solve are
    // kept, to find the households that flip.
    const double cells = double(nk > 0 ? nk : 0) * double(nl > 0 ? nl : 0) * ne * nages;
    const double kept = assets == AssetChoice::grid ? cells * (sizeof(int32_t) + sizeof(float)) : 0;
    return HouseholdSolution::bytes(nk, nl, assets) + Distribution::bytes(nk, nl) +
           grid_bytes(nk, nl) + one_result + record_bytes(nq) +
           (keeps_best ? one_result + kept : 0);
}

void check_memory(double bytes) {
    if (bytes > double(PTRDIFF_MAX) || bytes > memory_available()) throw std::bad_alloc();
}

} // namespace olgui
