/*
 * Tests the reader that turns text into the 40 single-precision values of a profile. Strings go
 * straight to the parser, and the result is compared with the ramp 1 to 40 or the InputError text
 * is searched; the last test goes through real files in a scratch directory. The ramp exists as
 * text and as floats, and the two must stay in step.
 */
#include "inputs/profile_reader.hpp"

#include "toolbox/input_error.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace olgui {
namespace {

// "1 2 ... n" with the separator between the numbers.
std::string numbers(int n, const std::string& separator) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += std::to_string(i) + (i < n ? separator : "");
    return s;
}

std::array<float, 40> one_to_forty() {
    std::array<float, 40> a;
    for (int i = 0; i < 40; ++i) a[i] = float(i + 1);
    return a;
}

TEST(ProfileReader, Layouts) {
    struct Case {
        const char* what;
        std::string contents;
    };
    const std::vector<Case> cases = {
        {"one per line", numbers(40, "\n") + "\n"},
        {"one line", numbers(40, " ")},
        {"commas, runs of separators", ",, " + numbers(40, " ,,\t") + "\r\n"},
        {"CRLF", numbers(40, "\r\n") + "\r\n"},
        {"extra tokens ignored", numbers(40, " ") + " 41 junk / 3*1.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parse_profile(c.contents, "p.txt"), one_to_forty());
    }
}

TEST(ProfileReader, RoundsEachNumberStraightToFloat) {
    // Just above the midpoint of 1 and the next float: through a double it
    // would become exactly the midpoint and round down to 1.
    const std::string contents = "1.0000000596046447753906251 2.5d-1 -1.5E0 .5 " + numbers(36, " ");
    // The excess of 1e-25 is lost in a double, whose spacing near 1 is about 2.2e-16, and the tie
    // then goes to the even neighbour, 1. Four special spellings and the numbers 1 to 36 make up
    // the 40 values.
    const std::array<float, 40> p = parse_profile(contents, "p.txt");
    EXPECT_EQ(p[0], 1.00000011920928955078125f);
    EXPECT_EQ(p[1], 0.25f);
    EXPECT_EQ(p[2], -1.5f);
    EXPECT_EQ(p[3], 0.5f);
}

TEST(ProfileReader, MalformedContents) {
    struct Case {
        std::string contents;
        std::string expected; // part of the message
    };
    // Messages count values from 1. The explicit length 5 keeps the zero byte in the token, where
    // a plain literal would end. A slash still lets the number it is attached to count, so nine
    // values and "1.0/" give 10.
    const std::vector<Case> cases = {
        {"", "0 numbers found"},
        {numbers(39, "\n") + "\n", "39 numbers found"},
        {"3*1.0 " + numbers(39, " "), "value 1 is not a number: \"3*1.0\""},
        {numbers(4, " ") + " 0.99; " + numbers(35, " "), "value 5 is not a number: \"0.99;\""},
        {numbers(10, " ") + " abc", "value 11 is not a number: \"abc\""},
        {numbers(2, " ") + " 1e39 " + numbers(37, " "),
         "value 3 is out of the single-precision range: \"1e39\""},
        {std::string("\x01\x7f\xfe\0 ", 5) + numbers(39, " "),
         "value 1 is not a number: \"\\x01\\x7f\\xfe\\x00\""},
        {std::string(50, '9') + "x",
         "value 1 is not a number: \"" + std::string(40, '9') + "\"..."},
        {numbers(20, " ") + " / " + numbers(20, " "), "slash ends the list after 20 numbers"},
        {numbers(9, " ") + " 1.0/ " + numbers(30, " "), "slash ends the list after 10 numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        try {
            parse_profile(c.contents, "germanprod.txt");
            ADD_FAILURE() << "no error";
        } catch (const InputError& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind("germanprod.txt: ", 0), 0u) << message;
            EXPECT_NE(message.find(c.expected), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

TEST(ProfileReader, Files) {
    // mkdtemp overwrites the six X's in place, so it is given the string's own writable buffer.
    std::string dir = ::testing::TempDir() + "profile_XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string path = dir + "/germanprod.txt";
    EXPECT_THROW(read_profile(path), InputError);
    EXPECT_THROW(read_profile(dir), InputError);
    // The unnamed stream is closed at the end of this statement, so the text is in the file before
    // it is read.
    std::ofstream(path) << numbers(40, "\n");
    EXPECT_EQ(read_profile(path), one_to_forty());
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace olgui
