/*
 * Checks how the model's grids are built and how the parameters behind them are read. The grid
 * tests go from sized parameters through the states and the efficiency profile to build_grids,
 * each stopping at the stage it examines. The start-up tests write parameter files into a scratch
 * directory and run read_parameters on them, looking at the error raised or the values read.
 */
#include "model/grids.hpp"

#include "end_to_end.hpp"
#include "model/startup.hpp"
#include "toolbox/input_error.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace olgui {
namespace {

Parameters sized(int32_t nk, int32_t nl, double kmax, double lmax) {
    Parameters p;
    p.nk = nk;
    p.nl = nl;
    p.kmax = kmax;
    p.lmax = lmax;
    return p;
}

// Stops after the states, which is all the transition test needs; tests that need a profile or the
// grids add them on top.
Grids grids_of(const Parameters& p) {
    Grids g(p);
    set_states(g);
    return g;
}

// The values run from 0.5 to 1.475 and average 0.9875, so a mean of one shows that set_profile
// rescaled them.
std::array<float, 40> ramp() {
    std::array<float, 40> raw;
    for (int i = 0; i < 40; ++i) raw[i] = 0.5f + 0.025f * static_cast<float>(i);
    return raw;
}

TEST(Grids, ProfileHasMeanOneAndGridsTheirEnds) {
    const Parameters p = sized(7, 4, 12.0, 0.7);
    Grids m = grids_of(p);
    set_profile(m, ramp(), "germanprod.txt");
    double sum = 0;
    float efmax = 0;
    for (int i = 1; i <= 40; ++i) {
        sum += m.ef(i);
        efmax = std::max(efmax, m.ef(i));
    }
    EXPECT_NEAR(sum / 40, 1.0, 1e-6);
    // xmax is built from the largest efficiency, so the profile has to be set before this call.
    build_grids(m, p);
    EXPECT_EQ(m.kgrid(1), 0.0f);
    EXPECT_EQ(m.kgrid(7), 12.0f);
    EXPECT_EQ(m.xgrid(1), 0.0f);
    // Compared exactly: the float factors are widened first and multiplied in double, so a product
    // rounded to float on the way could differ.
    EXPECT_EQ(m.xmax, double(efmax) * double(1.7129f) * 0.7);
    EXPECT_EQ(m.xgrid(4), static_cast<float>(m.xmax));
    EXPECT_EQ(m.ygrid(1), 0.0);
    // The income grid is summed up step by step and ends near xmax.
    EXPECT_NEAR(m.ygrid(7), m.xmax, 1e-12);
}

TEST(Grids, EqualProfileGivesUnitEfficiencies) {
    Grids m = grids_of(sized(3, 2, 1.0, 1.0));
    std::array<float, 40> raw;
    raw.fill(1.3f);
    set_profile(m, raw, "p");
    for (int i = 1; i <= 40; ++i) EXPECT_FLOAT_EQ(m.ef(i), 1.0f);
}

TEST(Grids, ProfileThatDoesNotSumToAPositiveNumberIsRejected) {
    struct Case {
        float first, others;
        const char* shown; // the sum as the message gives it
    };
    // The last case has nonzero values that cancel: 39 and 39 times -1. In the third, 40 times
    // 3e38 is beyond the float range, so the sum shown is inf, which is rejected although it is
    // above zero.
    for (const Case& c :
         {Case{0, 0, "0"}, Case{-1, -1, "-40"}, Case{3e38f, 3e38f, "inf"}, Case{39, -1, "0"}}) {
        SCOPED_TRACE(c.shown);
        Grids m = grids_of(sized(3, 2, 1.0, 1.0));
        std::array<float, 40> raw;
        raw.fill(c.others);
        raw[0] = c.first;
        try {
            set_profile(m, raw, "germanprod.txt");
            ADD_FAILURE() << "no error";
        } catch (const InputError& e) {
            EXPECT_EQ(std::string(e.what()), "germanprod.txt: the 40 efficiency values sum to " +
                                                 std::string(c.shown) +
                                                 "; they must sum to a positive number");
        }
    }
}

TEST(Grids, TransitionRowsAreKeptUnnormalised) {
    Grids m = grids_of(sized(3, 2, 1.0, 1.0));
    float row5 = 0;
    // Dividing each row by its sum in set_states would bring this total to 1, up to rounding, and
    // the check below is there to notice it.
    for (int j = 1; j <= 5; ++j) row5 += m.trans(5, j);
    EXPECT_NE(row5, 1.0f);
    EXPECT_EQ(m.prod(1), 0.0f);
}

struct GridCase {
    const char* text;
    const char* message;
};

TEST(StartUp, GridsOfFewerThanTwoPointsAreBadInput) {
    const GridCase cases[] = {
        {"nk=1\nnl=5\n", "nk = 1"},
        {"nk=5\nnl=0\n", "nl = 0"},
        {"nl=5\n", "nk = -1"}, // missing: the default -1
    };
    for (const auto& c : cases) {
        testing::ScratchDir dir;
        const std::string file = (dir.path() / "Parameter.txt").string();
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // read_parameters opens the file.
        std::ofstream(file) << c.text;
        Parameters m;
        ParameterSet read;
        std::ostringstream notices;
        InputRequest request;
        request.parameter_file = file;
        try {
            read_parameters(m, read, request, notices);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// An editor's save or a sync tool replaces Parameter.txt by renaming a new
// version over it. Replaced after the first key is read, the file must
// still give every key of the version that was there when reading began.
TEST(StartUp, AParameterFileReplacedWhileItsKeysAreReadGivesOneVersion) {
    testing::ScratchDir dir;
    const std::filesystem::path file = dir.path() / "Parameter.txt";
    const std::string old_text = testing::read_file(OLGUI_TEST_DATA "/scen3/Parameter.txt");
    std::string new_text;
    for (const std::string& line : testing::split_lines(old_text))
        new_text += line + "5\n"; // every value changed: 0.99 becomes 0.995
    std::ofstream(dir.path() / "new.txt") << new_text;
    std::ofstream(file) << old_text;

    auto read = [&](const std::function<void(std::string_view)>& after_key) {
        Parameters m;
        ParameterSet set;
        std::ostringstream notices;
        InputRequest request;
        request.parameter_file = file.string();
        request.after_key = after_key;
        read_parameters(m, set, request, notices);
        return set;
    };
    const ParameterSet before = read({});
    int keys = 0;
    const ParameterSet during = read([&](std::string_view) {
        // Renames on the first key only; new.txt is gone afterwards, so a second attempt would
        // throw.
        if (++keys == 1) std::filesystem::rename(dir.path() / "new.txt", file);
    });
    // Shows that the callback ran for the keys, and so that the rename took place during the read.
    EXPECT_EQ(keys, 21);
    const ParameterSet after = read({});
    for (std::size_t i = 0; i < parameter_key_count; ++i) {
        SCOPED_TRACE(parameter_keys[i].name);
        EXPECT_EQ(during.keys[i].value, before.keys[i].value);
        EXPECT_NE(after.keys[i].value, before.keys[i].value); // the new version did arrive
    }
}

} // namespace
} // namespace olgui
