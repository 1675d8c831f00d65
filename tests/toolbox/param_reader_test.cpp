/*
 * Writes small parameter files into a temporary directory and checks what GETD, GETI and GETC make
 * of them: the value stored, the text added to the notices stream, or the InputError thrown. The
 * variable to fill is passed in holding a recognisable value, so a test can tell a variable left
 * alone from one that was assigned. Three outcomes are kept apart: an item that is empty before a
 * comma or slash keeps the variable, a missing key gives a default plus notices, and a malformed
 * value throws.
 */
#include "toolbox/param_reader.hpp"

#include "toolbox/input_error.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace olgui {
namespace {

// GoogleTest builds a new fixture object for each test, so each starts with its own directory and
// an empty notices_. Within one test the notices accumulate over all calls.
class ParamReader : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer. A failed ASSERT
        // here keeps the test body from running.
        std::string pattern = ::testing::TempDir() + "param_reader_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // Only the name is set here. The file does not exist until write() is called, which the
        // missing-file test relies on.
        path_ = dir_ + "/Parameter.txt";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Replaces the whole file, so a case never sees lines from the one before. The temporary
    // stream is closed at the end of its statement, which lets callers pass write(...) directly as
    // the file argument. Binary mode keeps "\r\n" as written.
    const std::string& write(const std::string& contents) {
        std::ofstream(path_, std::ios::binary) << contents;
        return path_;
    }

    std::string dir_, path_;
    std::ostringstream notices_;
};

TEST_F(ParamReader, RealValues) {
    // A 300-character line whose number runs past column 256.
    const std::string long_line = "b=" + std::string(250, ' ') + "1.23" + std::string(44, '4');
    struct Case {
        const char* what;
        std::string contents;
        const char* key;
        double expected;
    };
    // Where a file holds both 0.9 and 0.5, the 0.9 is a decoy that shows up if the wrong line or
    // item is taken. In long_line the blanks fill columns 3 to 252 and 1.23 fills 253 to 256, so a
    // cut at 256 reads 1.23 and no cut reads 1.2344... In the case after it, b=0.9 starts at
    // column 257 and must not count as a line of its own.
    const std::vector<Case> cases = {
        {"plain", "b=0.5\n", "b", 0.5},
        {"blank before =", "b =0.9\nb=0.5\n", "b", 0.5},
        {"blank in column 1", " b=0.9\nb=0.5\n", "b", 0.5},
        {"case-sensitive", "B=0.9\nb=0.5\n", "b", 0.5},
        {"s is not scen", "scen=1\ns=2.0\n", "s", 2.0},
        {"first match wins", "b=0.5\nb=0.9\n", "b", 0.5},
        {"integer literal", "kmax=20\n", "kmax", 20.0},
        {"d exponent", "b=2.5d0\n", "b", 2.5},
        {"upper-case D exponent", "b=-1.25D-2\n", "b", -0.0125},
        {"signed exponent", "b=-.5E+1\n", "b", -5.0},
        {"e exponent", "b=1e-4\n", "b", 1e-4},
        {"trailing point", "b=5.\n", "b", 5.0},
        {"text after the value", "b=0.5 discount factor\n", "b", 0.5},
        {"comma ends the item", "b=0.5,0.9\n", "b", 0.5},
        {"slash ends the item", "b=0.5/0.9\n", "b", 0.5},
        {"tabs around the value", "b=\t0.5\tx\n", "b", 0.5},
        {"CRLF", "x=1\r\nb=0.5\r\nkmax=20\r\n", "b", 0.5},
        {"no final newline", "x=1\nb=0.5", "b", 0.5},
        {"line cut at 256 characters", long_line + "\n", "b", 1.23},
        {"rest of a long line is not a line", std::string(256, 'x') + "b=0.9\nb=0.5\n", "b", 0.5},
        {"trailing blanks of the key", "b=0.5\n", "b  ", 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No case expects 42, so a call that assigns nothing fails the comparison.
        double v = 42.0;
        GETD(c.key, write(c.contents), v, notices_);
        // Compared exactly: the text must convert to the same double as the C++ literal.
        EXPECT_EQ(v, c.expected);
    }
    EXPECT_EQ(notices_.str(), "");
}

TEST_F(ParamReader, IntegerValues) {
    struct Case {
        std::string contents;
        const char* key;
        int32_t expected;
    };
    // The first case puts s before scen, the reverse of the real-valued test, so a match on the
    // first letter alone would fail. The last value is the largest int32_t, on a line without a
    // newline.
    const std::vector<Case> cases = {
        {"s=2.0\nscen=1\n", "scen", 1}, {"nk=100\nnk=200\n", "nk", 100},
        {"nk=+7\n", "nk", 7},           {"nk=-3 points\n", "nk", -3},
        {"nk=100\r\n", "nk", 100},      {"nk=2147483647", "nk", 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        int32_t v = 42;
        GETI(c.key, write(c.contents), v, notices_);
        EXPECT_EQ(v, c.expected);
    }
    EXPECT_EQ(notices_.str(), "");
}

// An item that ends before it has any text is a valid empty item. That differs from nothing at all
// after the equals sign, which throws.
TEST_F(ParamReader, CommaOrSlashFirstLeavesTheVariable) {
    for (const char* contents : {"b=,0.5\nnk=,1\n", "b=  /\nnk= /\n"}) {
        SCOPED_TRACE(contents);
        double d = 42.0;
        int32_t i = 42;
        write(contents);
        GETD("b", path_, d, notices_);
        GETI("nk", path_, i, notices_);
        EXPECT_EQ(d, 42.0);
        EXPECT_EQ(i, 42);
    }
    std::string c = "keep";
    GETC("name", write("name=,x\n"), c, notices_);
    EXPECT_EQ(c, "keep");
    EXPECT_EQ(notices_.str(), "");
}

TEST_F(ParamReader, BadValuesThrowNamingKeyFileAndText) {
    struct Case {
        std::string contents;
        char routine;         // 'D', 'I' or 'C'
        std::string expected; // the end of the message
    };
    const std::string bad_integer = "is not a 32-bit integer: ";
    const std::string bad_real = "is not a number: ";
    // Integers are refused when written with a point, an exponent or a repeat count, even where
    // the value is whole, as in 1e3. The range cases lie outside the int32_t limits, -2147483649
    // by just one. The string with a zero byte is built with an explicit length, because a plain
    // literal would end at that byte. The last case shows that a long value is quoted by its first
    // 40 characters followed by "...".
    const std::vector<Case> cases = {
        {"x=150.5\n", 'I', bad_integer + "\"150.5\""},
        {"x=1e3\n", 'I', bad_integer + "\"1e3\""},
        {"x=2*5\n", 'I', bad_integer + "\"2*5\""},
        {"x=3000000000\n", 'I', "is out of the range of a 32-bit integer: \"3000000000\""},
        {"x=-2147483649\n", 'I', "is out of the range of a 32-bit integer: \"-2147483649\""},
        {"x=0.99;\n", 'D', bad_real + "\"0.99;\""},
        {"x=5abc\n", 'D', bad_real + "\"5abc\""},
        {"x=1e\n", 'D', bad_real + "\"1e\""},
        {"x=.\n", 'D', bad_real + "\".\""},
        {"x=nan\n", 'D', bad_real + "\"nan\""},
        {"x=0x10\n", 'D', bad_real + "\"0x10\""},
        {"x=1e999\n", 'D', "is out of the range of a double: \"1e999\""},
        {"x=\n", 'D', "x has no value"},
        {"x=   \r\n", 'I', "x has no value"},
        {"x=\n", 'C', "x has no value"},
        {"x='open\n", 'C', "has no closing quote: \"'open\""},
        // Control characters and bytes outside ASCII are spelt out.
        {std::string("x=\x01\x1b[31m\xff\0z\n", 11), 'D',
         bad_real + "\"\\x01\\x1b[31m\\xff\\x00z\""},
        {"x=" + std::string(100, '7') + "z\n", 'D',
         bad_real + "\"" + std::string(40, '7') + "\"..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        write(c.contents);
        double d = 0;
        int32_t i = 0;
        // GETC takes the length of its result from the string passed in, so s must not be empty.
        std::string s(4, ' ');
        try {
            if (c.routine == 'D') GETD("x", path_, d, notices_);
            if (c.routine == 'I') GETI("x", path_, i, notices_);
            if (c.routine == 'C') GETC("x", path_, s, notices_);
            // Reached only when the chosen routine returned normally. The failure is not fatal, so
            // the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const InputError& e) {
            const std::string message = e.what();
            // rfind with position 0 can match only at the start, so this tests that the message
            // begins with the path.
            EXPECT_EQ(message.rfind(path_ + ": ", 0), 0u) << message;
            EXPECT_NE(message.find(" x "), std::string::npos) << message;
            EXPECT_TRUE(message.ends_with(c.expected)) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

TEST_F(ParamReader, MissingKeyGivesDefaultAndTwoNotices) {
    write("scen=1\n");
    double d = 42.0;
    int32_t i = 42;
    std::string c = "abc";
    GETD("s", path_, d, notices_);
    GETI("nk", path_, i, notices_);
    GETC("name", path_, c, notices_);
    EXPECT_EQ(d, -1.0);
    EXPECT_EQ(i, -1);
    // The default for text is blanks over the variable's existing length, here three.
    EXPECT_EQ(c, "   ");
    // The wording is compared byte for byte. GETI's notice differs from the other two: "File" has
    // a capital and a blank stands before the exclamation mark.
    EXPECT_EQ(notices_.str(), "Error: Variable s not found in file " + path_ +
                                  "!\nError: File not found\n"
                                  "Error: Variable nk not found in File " +
                                  path_ +
                                  " !\nError: File not found\n"
                                  "Error: Variable name not found in file " +
                                  path_ + "!\nError: File not found\n");
}

// write() is not called here, so path_ names nothing. The result is the same default and notices
// as for a key missing from an existing file.
TEST_F(ParamReader, MissingFileReadsAsEmptyAndIsNotCreated) {
    double d = 42.0;
    GETD("b", path_, d, notices_);
    EXPECT_EQ(d, -1.0);
    EXPECT_EQ(notices_.str(),
              "Error: Variable b not found in file " + path_ + "!\nError: File not found\n");
    // Fails if the reader opens the file in a mode that creates it.
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(ParamReader, UnopenableFileLeavesTheVariable) {
    double d = 42.0;
    int32_t i = 42;
    // A directory stands in for a file that exists but cannot be read. Only the second notice
    // appears, and the variable keeps its value instead of becoming -1.
    GETD("b", dir_, d, notices_);
    GETI("nk", dir_, i, notices_);
    EXPECT_EQ(d, 42.0);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(notices_.str(), "Error: File not found\nError: File not found\n");
}

TEST_F(ParamReader, TextValues) {
    struct Case {
        std::string contents;
        std::size_t length;
        std::string expected;
    };
    // Inside quotes blanks are kept and a doubled quote stands for one, while unquoted text ends
    // at a blank or comma. For example, abc def,ghi read into six characters gives abc and three
    // blanks.
    const std::vector<Case> cases = {
        {"name='a b c'\n", 8, "a b c   "},   {"name=\"it's\" rest\n", 5, "it's "},
        {"name='it''s'\n", 4, "it's"},       {"name=abcdefgh\n", 4, "abcd"},
        {"name=abc def,ghi\n", 6, "abc   "}, {"name=''\n", 3, "   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        // The length on entry fixes the length of the result: shorter text is padded with blanks
        // and longer text is cut. A surviving # marks a position that was not written.
        std::string v(c.length, '#');
        GETC("name", write(c.contents), v, notices_);
        EXPECT_EQ(v, c.expected);
    }
    EXPECT_EQ(notices_.str(), "");
}

} // namespace
} // namespace olgui
