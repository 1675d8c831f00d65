#include "toolbox/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace olgui {
namespace {

namespace fs = std::filesystem;

// TMPDIR pointed at a fresh folder for the test's life.
class OwnTemporaryDirectory {
  public:
    OwnTemporaryDirectory() {
        std::string name = (fs::temp_directory_path() / "scratch-test-XXXXXX").string();
        path_ = ::mkdtemp(name.data());
        ::setenv("TMPDIR", path_.c_str(), 1);
    }
    ~OwnTemporaryDirectory() {
        ::unsetenv("TMPDIR");
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename());
        return names;
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// The id of a process that has ended.
pid_t ended_process() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// Gone with the object, and with the handler's removal while it lives: the
// folder and what was written into it.
TEST(ScratchFolder, LeavesNothingWhenItGoesOrASignalEndsTheProgram) {
    OwnTemporaryDirectory tmp;
    {
        ScratchFolder dir("check");
        EXPECT_EQ(fs::path(dir.path()).parent_path(), tmp.path());
        EXPECT_EQ(fs::path(dir.path())
                      .filename()
                      .string()
                      .rfind("check-" + std::to_string(getpid()) + "-", 0),
                  0u);
        dir.write("a.txt", "one\n");
        std::ifstream in(dir.path() + "/a.txt");
        std::string line;
        EXPECT_TRUE(std::getline(in, line));
        EXPECT_EQ(line, "one");
    }
    EXPECT_TRUE(tmp.entries().empty());

    ScratchFolder dir("check");
    dir.write("a.txt", "one\n");
    dir.write("b.txt", "two\n");
    remove_scratch_folders();
    EXPECT_TRUE(tmp.entries().empty());
}

// What a process killed outright left goes with the next folder of the
// same prefix; another prefix's, a living process's and a file stay.
TEST(ScratchFolder, RemovesWhatAnEndedProcessLeft) {
    OwnTemporaryDirectory tmp;
    const std::string dead = std::to_string(ended_process());
    const std::string alive = std::to_string(getppid());
    for (const std::string& name :
         {"check-" + dead + "-abcdef", "other-" + dead + "-abcdef", "check-" + alive + "-abcdef"}) {
        fs::create_directory(tmp.path() / name);
        std::ofstream(tmp.path() / name / "Parameter.txt") << "b=0.99\n";
    }
    std::ofstream(tmp.path() / ("check-" + dead + "-ghijkl")) << "a file\n";
    {
        ScratchFolder dir("check");
        std::vector<std::string> left = tmp.entries();
        std::sort(left.begin(), left.end());
        const std::vector<std::string> expected = {
            "check-" + alive + "-abcdef", "check-" + dead + "-ghijkl",
            fs::path(dir.path()).filename().string(), "other-" + dead + "-abcdef"};
        std::vector<std::string> sorted = expected;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(left, sorted);
    }
}

} // namespace
} // namespace olgui
