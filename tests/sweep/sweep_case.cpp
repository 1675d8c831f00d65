/*
 * Holds what the sweep tests share: readers for the summary and results files, a wait with a
 * deadline, and the fixture that runs the program. SetUp puts a copy of the scen3 inputs under the
 * scratch root, and write adds a sweep file beside it. From there sweep runs the program over many
 * scenarios, while run_alone runs it once on an edited copy, to give results to compare with. Both
 * return after the program has ended, so a test can read the output files at once.
 */
#include "sweep/sweep_case.hpp"

#include <algorithm>
#include <fstream>
#include <thread>

namespace olgui::testing {

namespace fs = std::filesystem;
using nlohmann::json;

// Lines are split before quotes are looked at, so a row has to fit on one line. Within a line,
// 1,"a,b",2 gives the three cells 1, a,b and 2.
std::vector<std::vector<std::string>> csv_cells(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : split_lines(text)) {
        // Starting with one cell and adding one per comma keeps empty cells, a trailing one too:
        // "a," gives two.
        std::vector<std::string> cells(1);
        bool quoted = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            // This test must come before the plain quote below, or a doubled quote would close and
            // reopen the cell and its quote character would be lost.
            if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cells.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = !quoted;
            } else if (c == ',' && !quoted) {
                cells.emplace_back();
            } else {
                cells.back() += c;
            }
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

// Returns a reference into rows, which must outlive it. For an unknown name the index equals the
// header's length, and at() throws on a row of that length.
const std::string& cell(const std::vector<std::vector<std::string>>& rows, std::size_t row,
                        const std::string& name) {
    const auto& header = rows.at(0);
    const auto at = std::find(header.begin(), header.end(), name);
    return rows.at(row).at(static_cast<std::size_t>(at - header.begin()));
}

// Without what differs from one run of the same inputs to the next: the
// time taken, the digest of a report stamped with its date and run time,
// and the command line, which names the run's folder.
json stable_results(const fs::path& file) {
    json doc = json::parse(read_file(file));
    doc.erase("elapsed_seconds");
    doc.erase("report");
    // On a document without inputs, operator[] would insert a null, and erasing a key from a null
    // throws.
    if (doc.contains("inputs")) doc["inputs"].erase("command_line");
    return doc;
}

// The condition is tried before the clock is looked at, so it runs at least once. The steady clock
// keeps a change of the system time from moving the deadline.
bool wait_for(const std::function<bool()>& condition, std::chrono::milliseconds step) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

void SweepCase::SetUp() {
    base = root.path() / base_name;
    fs::create_directory(base);
    copy_case("scen3", base);
    for (const char* extra : {"console.expected", "fa1a.expected"}) fs::remove(base / extra);
}

// Replaces a file of the same name, which lets a test change its sweep file between two sweeps.
fs::path SweepCase::write(const std::string& name, const std::string& text) {
    const fs::path file = root.path() / name;
    std::ofstream(file) << text;
    return file;
}

RunResult SweepCase::sweep(const fs::path& file, const fs::path& out,
                           const std::vector<std::string>& more) {
    std::vector<std::string> args = {"sweep", file.string(), "-o", out.string(), "--threads", "1"};
    // A test that passes --tol or its own --iterations in `more` clears `iterations` first.
    if (!iterations.empty()) args.insert(args.end(), {"--iterations", iterations});
    args.insert(args.end(), more.begin(), more.end());
    return run_olgui(root.path(), args);
}

fs::path SweepCase::run_alone(const std::string& name,
                              const std::vector<std::pair<std::string, std::string>>& lines) {
    const fs::path dir = root.path() / name;
    fs::create_directory(dir);
    copy_case("scen3", dir);
    std::string text = read_file(dir / "Parameter.txt");
    for (const auto& [old_line, new_line] : lines) {
        // Searching with the line break keeps theta=0.6 from matching the start of theta=0.65. The
        // replacement spans the old line's length without the break, which therefore stays.
        const std::size_t at = text.find(old_line + "\n");
        EXPECT_NE(at, std::string::npos) << old_line;
        if (at != std::string::npos) text.replace(at, old_line.size(), new_line);
    }
    std::ofstream(dir / "Parameter.txt") << text;
    // Three iterations are fixed here whatever `iterations` says, so a comparison needs a sweep of
    // three as well. The two threads differ from the sweep's one: results must not depend on the
    // number.
    const RunResult r = run_olgui(root.path(), {"-C", dir.string(), "--quiet", "--threads", "2",
                                                "--iterations", "3", "--json", "results.json"});
    EXPECT_EQ(r.status, 0) << r.err;
    return dir;
}

} // namespace olgui::testing
