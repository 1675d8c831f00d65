// Which finished scenario a warm run starts from: the nearest in the swept
// keys, each measured against the range of its values, never one of other
// grids or another scenario number, and none before any has finished.
#include "sweep/warm_start.hpp"

#include <gtest/gtest.h>

namespace olgui::sweep {
namespace {

struct Planned {
    Sweep sweep;
    std::vector<Scenario> scenarios;
};

Planned plan(std::vector<std::string> keys, std::vector<std::vector<std::string>> rows) {
    Planned p;
    p.sweep.keys = std::move(keys);
    p.sweep.scenarios = std::move(rows);
    for (std::size_t i = 0; i < p.sweep.scenarios.size(); ++i) {
        Scenario s;
        s.index = i + 1;
        s.name = scenario_name(s.index, p.sweep.scenarios.size());
        s.dir = "/out/" + s.name;
        p.scenarios.push_back(s);
    }
    return p;
}

TEST(WarmStarts, TheNearestFinishedScenarioInKeysScaledByTheirRanges) {
    // theta spans 0.4, varb 0.1: a step of 0.2 in theta is half the
    // distance of one of 0.1 in varb.
    const Planned p =
        plan({"theta", "varb"}, {{"0.4", "0.3"}, {"0.6", "0.3"}, {"0.4", "0.4"}, {"0.8", "0.4"}});
    WarmStarts warm(p.sweep, p.scenarios);
    EXPECT_EQ(warm.start_for(p.scenarios[0]), ""); // nothing finished yet
    warm.finished(p.scenarios[2]);
    EXPECT_EQ(warm.start_for(p.scenarios[0]), "/out/0003/results.json");
    warm.finished(p.scenarios[1]);
    EXPECT_EQ(warm.start_for(p.scenarios[0]), "/out/0002/results.json");
    // Never itself, and of equally near ones the first.
    warm.finished(p.scenarios[0]);
    EXPECT_EQ(warm.start_for(p.scenarios[0]), "/out/0002/results.json");
    EXPECT_EQ(warm.start_for(p.scenarios[3]), "/out/0003/results.json");
}

TEST(WarmStarts, NeverFromOtherGridsOrAnotherScenarioNumber) {
    for (const char* key : {"nk", "kmax", "nl", "lmax", "scen"}) {
        SCOPED_TRACE(key);
        const Planned p = plan({"theta", key}, {{"0.5", "2"}, {"0.5", "3"}, {"0.9", "2"}});
        WarmStarts warm(p.sweep, p.scenarios);
        warm.finished(p.scenarios[1]); // the same theta, another grid
        EXPECT_EQ(warm.start_for(p.scenarios[0]), "");
        warm.finished(p.scenarios[2]); // far in theta, the same grid
        EXPECT_EQ(warm.start_for(p.scenarios[0]), "/out/0003/results.json");
    }
}

} // namespace
} // namespace olgui::sweep
