// Sweeps of the scenario-3 case, run through the program binary: three
// iterations, one thread per run, so that a sweep takes a fraction of a
// second.
#pragma once

#include "end_to_end.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace olgui::testing {

// The cells of a CSV text, row by row.
std::vector<std::vector<std::string>> csv_cells(const std::string& text);

// The cell of row `row` under the header `name` (rows[0]).
const std::string& cell(const std::vector<std::vector<std::string>>& rows, std::size_t row,
                        const std::string& name);

// The results document without what differs from run to run.
nlohmann::json stable_results(const std::filesystem::path& file);

// Waits until `condition` holds, looking every `step`; false after five
// minutes, which only keeps a broken sweep from hanging the suite: under
// the sanitizers, beside the other tests, a scenario can take over a minute.
bool wait_for(const std::function<bool()>& condition,
              std::chrono::milliseconds step = std::chrono::milliseconds(20));

// The folder of the inputs, with a name a shell would take for commands.
constexpr const char* base_name = "base; touch pwned $(touch pwned2)";

class SweepCase : public ::testing::Test {
  protected:
    void SetUp() override;

    // Writes `text` to a file in the scratch root.
    std::filesystem::path write(const std::string& name, const std::string& text);
    // olgui sweep FILE -o OUT on one thread with `iterations`, and `more`.
    RunResult sweep(const std::filesystem::path& file, const std::filesystem::path& out,
                    const std::vector<std::string>& more = {});
    // The scenario-3 inputs with the given lines in place of the base's, run
    // alone in a folder of their own; returns the folder.
    std::filesystem::path run_alone(const std::string& name,
                                    const std::vector<std::pair<std::string, std::string>>& lines);

    ScratchDir root;
    std::filesystem::path base;   // root / base_name
    std::string iterations = "3"; // empty: none given
};

} // namespace olgui::testing
