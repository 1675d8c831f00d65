// The reader of a transition's document, on documents of both versions:
// how its path iterations ended, whether it is an equilibrium path, and
// a document written before the transition ended read back as interrupted.
#include "compare/transition_document.hpp"
#include "toolbox/input_error.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <string>

namespace olgui::compare {
namespace {

using nlohmann::json;

json document(int version, const std::string& end) {
    json d = {{"format", "olgui-transition"},
              {"format_version", version},
              {"convergence", {{"end", end}, {"iterations_run", 7}, {"gap", 2e-7}}},
              {"cohorts",
               {{"alive", {{{"age", 1}, {"cev", 0.02}}, {{"age", 2}, {"cev", nullptr}}}},
                {"born", {{{"period", 1}, {"cev", 0.02}}}},
                {"alive_share_gaining", 0.4}}}};
    return d;
}

// A document of the second version, whose path iterations converged.
json second(bool complete, const json& equilibrium) {
    json d = document(2, "converged");
    d["complete"] = complete;
    d["equilibrium"] = equilibrium;
    return d;
}

TEST(TransitionDocument, ReadsBothVersionsAndCallsAnUnfinishedOneInterrupted) {
    const struct {
        const char* what;
        json doc;
        std::string end;
        std::optional<bool> equilibrium;
    } cases[] = {
        {"first version, ended", document(1, "stalled"), "stalled", std::nullopt},
        {"first version, killed", document(1, "running"), "interrupted", std::nullopt},
        {"an equilibrium path", second(true, true), "converged", true},
        {"converged but not arrived", second(true, false), "converged", false},
        // Killed as it was writing the last set: whatever else it says,
        // it had not ended.
        {"second version, killed", second(false, nullptr), "interrupted", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TransitionOutcome o = transition_outcome(c.doc, "t.json");
        EXPECT_EQ(o.end, c.end);
        EXPECT_EQ(o.ended(), c.end != "interrupted");
        EXPECT_EQ(o.equilibrium, c.equilibrium);
        EXPECT_EQ(o.iterations_run, 7);
        EXPECT_DOUBLE_EQ(o.alive_gain(1), 0.02);
        EXPECT_TRUE(std::isnan(o.alive_gain(2)));
        EXPECT_DOUBLE_EQ(o.alive_share_gaining, 0.4);
    }
    EXPECT_THROW(transition_outcome(json{{"format", "olgui-results"}}, "r.json"), InputError);
}

} // namespace
} // namespace olgui::compare
