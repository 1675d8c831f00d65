// Running the program binary in a scratch directory, for end-to-end tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace olgui::testing {

// A fresh directory under the system's temporary directory, removed with
// its contents when the object goes.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The environment of a run on two threads, whatever the machine has.
inline const std::vector<std::string> two_threads = {"OMP_NUM_THREADS=2"};

struct RunResult {
    int status = -1; // exit status, or -1 when the program did not exit
    std::string out;
    std::string err;
};

// Runs the program in `dir` with `args` and the environment `env` added
// ("NAME=value"); standard input is empty. A non-zero `address_space`
// limits the program's virtual memory to that many bytes.
RunResult run_olgui(const std::filesystem::path& dir, const std::vector<std::string>& args = {},
                    const std::vector<std::string>& env = {}, std::uint64_t address_space = 0);

// The same for any program: argv[0] is the program, found on the PATH
// when it holds no slash.
RunResult run_program(const std::filesystem::path& dir, const std::vector<std::string>& argv,
                      const std::vector<std::string>& env = {}, std::uint64_t address_space = 0);

// Copies the files of a case under tests/data into `dir`.
void copy_case(const std::string& name, const std::filesystem::path& dir);

std::string read_file(const std::filesystem::path& path);
std::vector<std::string> split_lines(const std::string& text);

// Whether the document `document` in `out` names files (its `files`, each
// with its `digest`) and each is there with that digest: the set it
// closes is one, not a mixture of two.
bool document_set_is_whole(const std::filesystem::path& out, const std::string& document);

// The iteration whose report `text` is, when it is a complete report for
// an asset grid of `nk` points (504 + nk whole lines); otherwise -1.
int report_iteration(const std::string& text, int nk);

} // namespace olgui::testing
