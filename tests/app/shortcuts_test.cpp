// The shortcuts of a run (settings that change how, not what, it computes)
// against the model as defined: the report must not change in one bit,
// with any of them off or with all of them off.
#include "model_fixture.hpp"
#include "report/report.hpp"
#include "solve/outer_iteration.hpp"
#include "solve/steady_state.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace olgui {
namespace {

// The report after a few outer iterations of a small model, on three
// threads, so that columns are shared and, from the second iteration on,
// searches are made ahead.
struct Outcome {
    std::string report;
    int64_t searches_found_ahead;
};

Outcome run_with(const std::function<void(Settings&)>& change) {
    SteadyState s = testing::small_steady_state(12, 3);
    s.settings.threads = 3;
    change(s.settings);
    GuessUpdate damped(Update::damped);
    Console quiet(nullptr);
    for (int32_t q = 1; q <= 3; ++q) iterate(s, quiet, damped);
    return {report_text(s.view(), ""), s.counters.searches_found_ahead};
}

void all_off(Settings& s) {
    s.fast_counts = false;
    s.retirees_once = false;
    s.workers_once = false;
    s.skip_empty_cells = false;
    s.hours_ahead = false;
    s.fixpmn.reuse_value = false;
    s.fixpmn.fast_halving = false;
    s.fixpmn.skip_cycles = false;
    s.fixpmn.skip_flat = false;
}

struct Variant {
    const char* what;
    std::function<void(Settings&)> change;
};

TEST(Shortcuts, TheReportIsTheSameWithAndWithoutThem) {
    const Outcome all_on = run_with([](Settings&) {});
    EXPECT_GT(all_on.searches_found_ahead, 0) << "no searches made ahead to check";
    const std::vector<Variant> variants = {
        {"every employed column solved, none copied", [](Settings& s) { s.workers_once = false; }},
        {"all of them off", all_off},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.what);
        EXPECT_EQ(run_with(v.change).report, all_on.report);
    }
}

} // namespace
} // namespace olgui
