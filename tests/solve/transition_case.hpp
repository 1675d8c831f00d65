// Transitions of the fixed-hours case of the tests, run through the
// program binary: scenario folders made from it, the command, and the
// documents it leaves.
#pragma once

#include "end_to_end.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace olgui::testing {

// A scenario folder `root/name` from the fixed-hours case, its keys
// changed as `set` says. At theta = 0.5 the case has one steady state,
// which its transitions reach in a dozen path iterations.
std::filesystem::path transition_folder(const std::filesystem::path& root, const std::string& name,
                                        const std::map<std::string, std::string>& set = {});

// OUT/transition.json, parsed.
nlohmann::json transition_document(const std::filesystem::path& out);

// `olgui transition ARGS` in `root` on two threads.
RunResult run_transition(const std::filesystem::path& root, const std::vector<std::string>& args);

// Whether each file the document in OUT names is there with the digest the
// document gives it: the set is one, not a mixture of two.
bool set_is_whole(const std::filesystem::path& out);

} // namespace olgui::testing
