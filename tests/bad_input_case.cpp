#include "bad_input_case.hpp"

#include "end_to_end.hpp"
#include "inputs/parameter_keys.hpp"

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <optional>

namespace olgui::bad_input {

using namespace olgui::testing;

// The two notices of a key missing from Parameter.txt.
std::vector<std::string> missing(const std::string& key) {
    const std::string text = is_integer_key(key)
                                 ? "Variable " + key + " not found in File Parameter.txt !"
                                 : "Variable " + key + " not found in file Parameter.txt!";
    return {"Error: " + text, "Error: File not found"};
}

// The notices of a Parameter.txt without any of the 16 keys but `except`.
std::vector<std::string> all_missing(const std::string& except) {
    std::vector<std::string> lines;
    for (const ParameterKey& key : parameter_keys)
        if (!key.above_scenario_1 && key.name != except)
            for (auto& l : missing(std::string(key.name))) lines.push_back(l);
    return lines;
}

// Lines of standard error that follow one another.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void write(const fs::path& file, const std::string& contents) {
    std::ofstream(file, std::ios::binary) << contents;
}

std::string parameters(const fs::path& dir) {
    return read_file(dir / "Parameter.txt");
}

// Replaces the line of `key` in Parameter.txt by `line`; an empty `line`
// removes it.
Prepare set_line(const std::string& key, const std::string& line) {
    return [=](const fs::path& dir) {
        std::string out;
        for (const std::string& l : split_lines(parameters(dir)))
            if (l.rfind(key + "=", 0) != 0)
                out += l + "\n";
            else if (!line.empty())
                out += line + "\n";
        write(dir / "Parameter.txt", out);
    };
}

Prepare set_value(const std::string& key, const std::string& value) {
    return set_line(key, key + "=" + value);
}

Prepare both(Prepare first, Prepare second) {
    return [=](const fs::path& dir) {
        first(dir);
        second(dir);
    };
}

void no_change(const fs::path&) {}

Prepare file(const std::string& name, const std::string& contents) {
    return [=](const fs::path& dir) { write(dir / name, contents); };
}

Prepare no_file(const std::string& name) {
    return [=](const fs::path& dir) { fs::remove(dir / name); };
}

Prepare directory(const std::string& name) {
    return [=](const fs::path& dir) {
        fs::remove(dir / name);
        fs::create_directory(dir / name);
    };
}

Prepare fifo(const std::string& name) {
    return [=](const fs::path& dir) {
        fs::remove(dir / name);
        ASSERT_EQ(mkfifo((dir / name).c_str(), 0644), 0);
    };
}

Prepare link(const std::string& name, const std::string& target) {
    return [=](const fs::path& dir) {
        fs::remove(dir / name);
        fs::create_symlink(target, dir / name);
    };
}

// A sparse file of `bytes` zeros, written in no time.
Prepare sized(const std::string& name, std::uint64_t bytes) {
    return [=](const fs::path& dir) {
        fs::remove(dir / name);
        std::ofstream(dir / name).close();
        fs::resize_file(dir / name, bytes);
    };
}

// The n values of "1 2 3 ..." with `separator` between them.
std::string numbers(int n, const std::string& separator) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += std::to_string(i) + (i < n ? separator : "\n");
    return s;
}

std::string repeated(const std::string& value, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += value + "\n";
    return s;
}

// Every byte value in turn, NUL and line ends included.
std::string all_bytes(int rounds) {
    std::string s;
    for (int r = 0; r < rounds; ++r)
        for (int c = 0; c < 256; ++c) s += static_cast<char>(c);
    return s;
}

// Rewrites every line end of a file.
Prepare line_ends(const std::string& name, const std::string& end) {
    return [=](const fs::path& dir) {
        std::string out;
        for (const std::string& l : split_lines(read_file(dir / name))) out += l + end;
        write(dir / name, out);
    };
}

Prepare without_final_line_end(const std::string& name) {
    return [=](const fs::path& dir) {
        std::string text = read_file(dir / name);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        write(dir / name, text);
    };
}

namespace {

constexpr int nk = 30; // of the scenario-3 case

// Everything under a directory: regular files with their contents, other
// entries by name only.
std::map<std::string, std::optional<std::string>> snapshot(const fs::path& dir) {
    std::map<std::string, std::optional<std::string>> entries;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        entries[e.path().lexically_relative(dir).string()] =
            e.symlink_status().type() == fs::file_type::regular ? std::optional(read_file(e.path()))
                                                                : std::nullopt;
    return entries;
}

// Lines 1 and 2 of the report hold the date and the run time.
std::vector<std::string> report_body(const std::string& text) {
    auto lines = split_lines(text);
    lines.erase(lines.begin(), lines.begin() + std::min<std::size_t>(2, lines.size()));
    return lines;
}

} // namespace

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

TEST_P(InputFiles, EndAsExpected) {
    const Case& c = GetParam();
#if defined(OLGUI_SANITIZE)
    // The sanitizers reserve far more address space than any such limit.
    if (c.address_space != 0) GTEST_SKIP() << "needs a build without sanitizers";
#endif
    ScratchDir dir;
    copy_case("scen3", dir.path());
    const fs::path report = dir.path() / "fa1a.txt";
    const std::string expected_report = read_file(dir.path() / "fa1a.expected");
    fs::remove(dir.path() / "fa1a.expected");
    fs::remove(dir.path() / "console.expected");
    c.prepare(dir.path());
    auto before = snapshot(dir.path());

    const RunResult r = run_olgui(dir.path(), c.args, {"OMP_NUM_THREADS=2"}, c.address_space);

    EXPECT_EQ(r.status, c.status) << r.err;
    std::vector<std::string> err = split_lines(r.err);
    // This case has not settled after 20 iterations; a run that gets there says so last.
    if (!err.empty() && err.back().rfind("olgui: not converged after 20 iterations: ", 0) == 0)
        err.pop_back();
    const std::size_t lines = c.notices.size() + (c.message.empty() ? 0 : 1);
    ASSERT_EQ(err.size(), lines) << r.err;
    for (std::size_t i = 0; i < c.notices.size(); ++i) EXPECT_EQ(err[i], c.notices[i]);
    if (!c.message.empty()) {
        const std::string& line = err.back();
        std::size_t at = 0;
        for (const std::string& piece : c.message) {
            at = line.find(piece, at);
            ASSERT_NE(at, std::string::npos) << "\"" << piece << "\" missing in\n" << line;
            at += piece.size();
        }
        EXPECT_EQ(at, line.size()) << line;
    }

    // The inputs are only read, nothing else is left behind, and fa1a.txt is
    // either as it was or a complete report.
    auto after = snapshot(dir.path());
    if (c.report > 0) {
        ASSERT_TRUE(fs::is_regular_file(report));
        const std::string text = read_file(report);
        EXPECT_EQ(report_iteration(text, nk), c.report);
        if (c.same_results) {
            EXPECT_EQ(report_body(text), report_body(expected_report));
        }
        before.erase("fa1a.txt");
        after.erase("fa1a.txt");
    }
    EXPECT_EQ(after, before);
}

std::string name_of(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

} // namespace olgui::bad_input
