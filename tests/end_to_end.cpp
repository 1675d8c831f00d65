/*
 * Runs a program as a child process in a given directory and returns its exit status and captured
 * output, with helpers to set that directory up and check what was left in it. A test can hold a
 * ScratchDir, fill it with copy_case and call run_olgui, which puts the executable before the
 * arguments and leaves the rest to run_program. The checks on reports and document sets work on
 * the text that read_file returns.
 */
#include "end_to_end.hpp"

#include "toolbox/digest.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace olgui::testing {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    std::string templ = (fs::temp_directory_path() / "olgui-test-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so templ must be writable and is
    // stored only after the call.
    if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

ScratchDir::~ScratchDir() {
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A final newline adds no empty line, but blank lines within are kept: "a\n\nb\n" gives "a",
    // "" and "b".
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

int report_iteration(const std::string& text, int nk) {
    const std::vector<std::string> lines = split_lines(text);
    if (text.empty() || text.back() != '\n' || lines.size() != std::size_t(504 + nk)) return -1;
    // Line 15 is "q" and seven blanks, then the iteration in four places.
    const std::string& q = lines[14];
    // Eight characters of label and four of number make 12; atoi skips the padding, so "  20"
    // gives 20.
    if (q.size() != 12 || q.rfind("q       ", 0) != 0) return -1;
    return std::atoi(q.c_str() + 8);
}

void copy_case(const std::string& name, const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(fs::path(OLGUI_TEST_DATA) / name))
        fs::copy_file(entry.path(), dir / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
}

bool document_set_is_whole(const fs::path& out, const std::string& document) {
    const nlohmann::json d = nlohmann::json::parse(read_file(out / document));
    if (!d.contains("files") || d["files"].empty()) return false;
    for (const auto& [name, file] : d["files"].items())
        if (!fs::exists(out / name) || digest_of(read_file(out / name)) != file["digest"])
            return false;
    return true;
}

RunResult run_olgui(const fs::path& dir, const std::vector<std::string>& args,
                    const std::vector<std::string>& env, std::uint64_t address_space) {
    std::vector<std::string> argv = {OLGUI_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(dir, argv, env, address_space);
}

RunResult run_program(const fs::path& dir, const std::vector<std::string>& args,
                      const std::vector<std::string>& env, std::uint64_t address_space) {
    // Output goes to files, not pipes, so the child cannot block on a full pipe while the parent
    // waits.
    const fs::path out_file = dir / ".stdout", err_file = dir / ".stderr";
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // Zero means no limit. Set after the fork, it binds the child alone and survives the exec.
        if (address_space != 0) {
            const rlimit limit{address_space, address_space};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
        }
        for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only if execvp fails; _exit keeps the child from running the parent's exit
        // handlers.
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    RunResult r;
    // A child ended by a signal has no exit code and gives -1.
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    r.out = read_file(out_file);
    r.err = read_file(err_file);
    fs::remove(out_file);
    fs::remove(err_file);
    return r;
}

} // namespace olgui::testing
