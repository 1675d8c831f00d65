// Inputs changed in memory are the inputs the same --set options give
// when the files are read: the same values, sources, notices and errors,
// whatever the change does to the keys a scenario reads.
#include "end_to_end.hpp"
#include "model/parameter_fields.hpp"
#include "model/startup.hpp"
#include "toolbox/input_error.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace olgui {
namespace {

namespace fs = std::filesystem;

// The inputs, or the message of the error that refused them, and the notices.
struct Read {
    // Left default-constructed when `error` is set, so it means something only when `error` is
    // empty.
    EconomyInputs inputs;
    std::string error, notices;
};

// Runs `read` with a stream of its own for the notices. Only InputError is turned into a value to
// compare; another exception passes through and fails the test.
template <class F> Read reading(F read) {
    Read r;
    std::ostringstream notices;
    try {
        r.inputs = read(notices);
    } catch (const InputError& e) {
        r.error = e.what();
    }
    // Taken after the catch, so that notices written before an error are kept and compared too.
    r.notices = notices.str();
    return r;
}

// Errors and notices are compared first. When `a` was refused there are no inputs to look at, and
// the comparison ends there.
void expect_same(const Read& a, const Read& b) {
    EXPECT_EQ(a.error, b.error);
    EXPECT_EQ(a.notices, b.notices);
    if (!a.error.empty()) return;
    for (std::size_t i = 0; i < parameter_key_count; ++i) {
        SCOPED_TRACE(parameter_keys[i].name);
        const ParameterField& f = parameter_fields[i];
        // Compared as bits, not as numbers: 0.0 and -0.0 count as different, and a NaN equals the
        // same NaN, which == would deny.
        EXPECT_EQ(std::bit_cast<uint64_t>(f.of(a.inputs.par)),
                  std::bit_cast<uint64_t>(f.of(b.inputs.par)));
        // Beside the value the model uses, the record of how each key was read must agree: its
        // value, its source and its line.
        const KeyValue &x = a.inputs.parameters_read.keys[i], &y = b.inputs.parameters_read.keys[i];
        EXPECT_EQ(std::bit_cast<uint64_t>(x.value), std::bit_cast<uint64_t>(y.value));
        EXPECT_EQ(x.source, y.source);
        EXPECT_EQ(x.line, y.line);
    }
    EXPECT_EQ(a.inputs.raw_profile, b.inputs.raw_profile);
}

// Keeps the order of the texts, which matters because the last one of a key counts.
std::vector<Override> overrides(const std::vector<std::string>& texts) {
    std::vector<Override> out;
    for (const std::string& t : texts) out.push_back(parse_override(t));
    return out;
}

// Each case takes two ways to the same inputs: all batches joined as the overrides of one read of
// the files, and a plain read followed by one with_changes per batch. In the second case the first
// way gets theta=0.7, b=0.95, theta=0.5 in one list, while the other sets theta to 0.7 and then,
// from that result, b to 0.95 and theta to 0.5.
TEST(InputsInMemory, ChangesAreWhatTheSameSetOptionsGive) {
    const struct {
        const char* what;
        const char* data; // a case under tests/data
        // Each inner list is one call of with_changes. There must be at least one, as the last is
        // taken with back().
        std::vector<std::vector<std::string>> batches;
    } cases[] = {
        {"one value", "small", {{"theta=0.7"}}},
        {"the last of a key counts, across batches",
         "small",
         {{"theta=0.7"}, {"b=0.95", "theta=0.5"}}},
        {"a scenario that reads five keys more, which the file lacks", "small", {{"scen=3"}}},
        {"a scenario that reads five keys fewer", "scen3", {{"scen=1"}}},
        {"a key the scenario does not read", "small", {{"gexpui=0.1"}}},
        {"a value outside its usual range", "small", {{"theta=-1"}}},
        {"a grid too small for the model", "small", {{"nk=30"}, {"nk=1"}}},
        {"a value that is no number", "small", {{"theta=abc"}}},
        {"a grid size that is no whole number", "small", {{"nk=2.5"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InputRequest request;
        request.parameter_file = std::string(OLGUI_TEST_DATA) + "/" + c.data + "/Parameter.txt";
        request.profile_file = std::string(OLGUI_TEST_DATA) + "/" + c.data + "/germanprod.txt";
        InputRequest all = request;
        // These texts are parsed outside `reading`, so a text that parse_override itself refuses
        // would end the test with an exception instead of a compared error.
        for (const auto& batch : c.batches)
            for (const Override& o : overrides(batch)) all.overrides.push_back(o);
        const Read from_files = reading([&](std::ostream& n) { return read_economy(all, n); });
        // The unchanged files have to be readable without error, as this read is not wrapped in
        // `reading`; its notices are not compared.
        std::ostringstream first;
        EconomyInputs inputs = read_economy(request, first);
        // The notices of the last change are those the options give.
        const Read changed = reading([&](std::ostream& n) {
            // All batches but the last, each applied to the result of the one before. Writing i +
            // 1 < size keeps the unsigned count from wrapping below zero. An error here is caught
            // by `reading` as well.
            for (std::size_t i = 0; i + 1 < c.batches.size(); ++i) {
                std::ostringstream earlier;
                inputs = with_changes(inputs, overrides(c.batches[i]), earlier);
            }
            return with_changes(inputs, overrides(c.batches.back()), n);
        });
        expect_same(changed, from_files);
    }
}

TEST(InputsInMemory, NumbersAreSetToTheLastBitAndRecordedAsSet) {
    std::ostringstream notices;
    InputRequest request;
    request.parameter_file = std::string(OLGUI_TEST_DATA) + "/small/Parameter.txt";
    request.profile_file = std::string(OLGUI_TEST_DATA) + "/small/germanprod.txt";
    const EconomyInputs base = read_economy(request, notices);
    // Neither value is a short decimal: 1.0 / 3 has no finite one, and the sum carries the
    // rounding of its terms. A value passed on through rounded text would lose its last bits and
    // fail the comparison below.
    const double b = 0.1 + 0.2 + 0.69, theta = 1.0 / 3;
    const EconomyInputs e = with_values(base, {"b", "theta"}, {b, theta}, notices);
    EXPECT_EQ(std::bit_cast<uint64_t>(e.par.b), std::bit_cast<uint64_t>(b));
    EXPECT_EQ(std::bit_cast<uint64_t>(e.par.theta), std::bit_cast<uint64_t>(theta));
    EXPECT_EQ(e.parameters_read["b"].source, ValueSource::set);
    // A key that was not named keeps both its source and its value from the base.
    EXPECT_EQ(e.parameters_read["s"].source, ValueSource::file);
    EXPECT_EQ(e.par.s, base.par.s);
    // A name that is no key is refused as --set refuses it.
    std::string expected;
    // The message is taken from parse_override itself, so the test holds no copy of its wording.
    // If nothing were thrown, `expected` would stay empty and the assertion after it would stop
    // the test.
    try {
        parse_override("thetaa=0.5");
    } catch (const InputError& error) {
        expected = error.what();
    }
    ASSERT_FALSE(expected.empty());
    try {
        with_values(base, {"thetaa"}, {0.5}, notices);
        ADD_FAILURE() << "accepted thetaa";
    } catch (const InputError& error) {
        EXPECT_EQ(std::string(error.what()), expected);
    }
}

// The inputs are read once: texts given in memory give what the files give.
TEST(InputsInMemory, TextsGiveWhatTheirFilesGive) {
    testing::ScratchDir dir;
    // Decimal commas and the key "thetta" are here on purpose as awkward input: whatever the
    // reader makes of them, both ways must give the same values, notices or error.
    const std::string parameters = "b=0.99\ns=2.0,5\nthetta=0.6\n", profile = "1,5 2\n";
    // The unnamed stream is destroyed at the end of the statement, which closes the file before
    // anything reads it.
    std::ofstream(dir.path() / "Parameter.txt") << parameters;
    std::string numbers;
    // Forty lines that cycle through 1.5, 2.5 and 3.5, against the single line of `profile`.
    for (int i = 0; i < 40; ++i) numbers += std::to_string(1 + i % 3) + ".5\n";
    for (const std::string& text : {profile, numbers}) {
        SCOPED_TRACE(text);
        // Opening for output truncates the file, so the second pass finds nothing of the first
        // text in it.
        std::ofstream(dir.path() / "germanprod.txt") << text;
        InputRequest request;
        request.parameter_file = (dir.path() / "Parameter.txt").string();
        request.profile_file = (dir.path() / "germanprod.txt").string();
        expect_same(reading([&](std::ostream& n) {
                        return economy_from_texts(parameters, text, request, n);
                    }),
                    reading([&](std::ostream& n) { return read_economy(request, n); }));
    }
}

} // namespace
} // namespace olgui
