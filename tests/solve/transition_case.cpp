/*
 * Makes scenario folders by copying a case and rewriting its parameter file, then runs the program
 * over them from their common root and reads back the document it leaves.
 */
#include "solve/transition_case.hpp"

#include <fstream>

namespace olgui::testing {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path transition_folder(const fs::path& root, const std::string& name,
                           const std::map<std::string, std::string>& set) {
    const fs::path dir = root / name;
    fs::create_directories(dir);
    copy_case("scen3", dir);
    std::string text;
    for (const std::string& line : split_lines(read_file(dir / "Parameter.txt"))) {
        const std::string key = line.substr(0, line.find('='));
        const auto it = set.find(key);
        // The text before the first '=' must equal a key exactly: {"theta", "0.5"} turns a
        // "theta=..." line into "theta=0.5", and a key without a line adds none.
        text += it == set.end() ? line : key + "=" + it->second;
        text += "\n";
    }
    // The temporary stream closes with this statement, so the file is written out before a run
    // reads it.
    std::ofstream(dir / "Parameter.txt") << text;
    return dir;
}

json transition_document(const fs::path& out) {
    return json::parse(read_file(out / "transition.json"));
}

RunResult run_transition(const fs::path& root, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"transition"};
    all.insert(all.end(), args.begin(), args.end());
    return run_olgui(root, all, two_threads);
}

bool set_is_whole(const fs::path& out) {
    return document_set_is_whole(out, "transition.json");
}

} // namespace olgui::testing
