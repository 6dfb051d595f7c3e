/*
 * Checks the UTF-8 decoders against fixed good and bad sequences, checks which console line each
 * failure prints and at what verbosity, and compares the verdicts with Python's decoder on random
 * bytes. Console captures both collect the expected lines and keep the others out of the test log.
 * Library verbosity is process-wide state that the tests share, so a test that raises it does so
 * through a scope object that puts it back.
 */
#include "RizuDuvadudova/YUTF8.h"

#include "RizuDuvadudova/YConsole.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The destructor sets 2, the default, rather than the earlier value, so one scope must not be
// opened inside another. It also runs when an ASSERT leaves the test early.
struct VerbosityScope {
    explicit VerbosityScope(int32_t v) { YSetLibraryVerbosityForTesting(v); }
    ~VerbosityScope() { YSetLibraryVerbosityForTesting(2); }
};

bool consoleHas(const halvane::test::ConsoleCapture& capture, const std::string& text)
{
    // Compares line endings, so whatever the console puts in front of the text doesn't matter. The
    // size test comes first because the subtraction would wrap on a line shorter than the text.
    for (const std::string& line : capture.lines())
        if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0)
            return true;
    return false;
}

} // namespace

TEST(YUTF8, DecodesWellFormedSequences)
{
    struct Case {
        Bytes bytes;
        std::u16string units;
        std::vector<uint32_t> points;
    };
    // The last row crosses between the decoder's paths: a single letter, a four-byte sequence,
    // eight ASCII bytes taken at once ("yz012345"), then "6" alone and a two-byte sequence. The
    // pair rows give two units but one code point.
    const Case cases[] = {
        {{}, u"", {}},
        {{'a', 'b'}, u"ab", {'a', 'b'}},
        {{0xC3, 0xA9}, u"\u00E9", {0xE9}},
        {{0xE2, 0x82, 0xAC}, u"\u20AC", {0x20AC}},
        {{0xEF, 0xBF, 0xBF}, u"\uFFFF", {0xFFFF}},
        {{0xF0, 0x9F, 0x98, 0x80}, {0xD83D, 0xDE00}, {0x1F600}},
        {{0xF4, 0x8F, 0xBF, 0xBF}, {0xDBFF, 0xDFFF}, {0x10FFFF}},
        {{'x', 0xF0, 0x9F, 0x98, 0x80, 'y', 'z', '0', '1', '2', '3', '4', '5', '6', 0xC3, 0xA9},
         {'x', 0xD83D, 0xDE00, 'y', 'z', '0', '1', '2', '3', '4', '5', '6', 0xE9},
         {'x', 0x1F600, 'y', 'z', '0', '1', '2', '3', '4', '5', '6', 0xE9}},
    };
    for (const Case& c : cases) {
        std::u16string units(c.bytes.size(), u'\0');
        // Starts at a wrong value so that the empty row proves the count is written, as 0, even
        // when nothing is decoded.
        size_t count = 99;
        ASSERT_TRUE(YUTF8ToUTF16(c.bytes.data(), c.bytes.size(), units.data(), &count));
        // The buffer was sized by bytes, the upper bound, so it is cut to the reported count
        // before comparing.
        units.resize(count);
        EXPECT_EQ(units, c.units);
        std::vector<uint32_t> points(c.bytes.size());
        ASSERT_TRUE(YUTF8ToUTF32(c.bytes.data(), c.bytes.size(), points.data(), &count));
        points.resize(count);
        EXPECT_EQ(points, c.points);
        EXPECT_EQ(YUTF8Length(c.bytes.data(), c.bytes.size()), int64_t(c.points.size()));
    }
}

// Only shortest forms, no surrogates, nothing above U+10FFFF, nothing cut off.
TEST(YUTF8, AllThreeDecodersRefuseIllFormedInput)
{
    // Many rows sit right at a limit: E0 9F BF would be 0x7FF, one below the smallest three-byte
    // value, and F4 90 80 80 would be 0x110000, one above the top. The last row shows that valid
    // text in front doesn't save the input.
    const Bytes cases[] = {
        {0xC0, 0xAF},
        {0xC0, 0x80},
        {0xC1, 0xBF},
        {0xE0, 0x80, 0xAF},
        {0xE0, 0x9F, 0xBF},
        {0xF0, 0x8F, 0xBF, 0xBF},
        {0xF0, 0x80, 0x80, 0xAF},
        {0xED, 0xA0, 0x80},
        {0xED, 0xBF, 0xBF},
        {0xF4, 0x90, 0x80, 0x80},
        {0xF5, 0x80, 0x80, 0x80},
        {0xF8, 0x88, 0x80, 0x80, 0x80},
        {0xE2, 0x82},
        {0xF0, 0x9F, 0x98},
        {0xC3},
        {0x80},
        {0xBF},
        {0xFF},
        {0xC3, 0x41},
        {'o', 'k', 0xE2, 0x28, 0xA1},
    };
    halvane::test::ConsoleCapture capture; // keep the ungated length lines out of the test log
    for (const Bytes& b : cases) {
        std::u16string units(b.size() + 1, u'\0');
        std::vector<uint32_t> points(b.size() + 1);
        EXPECT_FALSE(YUTF8ToUTF16(b.data(), b.size(), units.data()));
        EXPECT_FALSE(YUTF8ToUTF32(b.data(), b.size(), points.data()));
        EXPECT_EQ(YUTF8Length(b.data(), b.size()), -1);
    }
}

TEST(YUTF8, FailureTextsAreGatedAboveDefaultVerbosity)
{
    const Bytes cut{0xE2, 0x82};
    YUniChar units[4];
    {
        // The inner block ends this capture before the loop below opens its own.
        halvane::test::ConsoleCapture capture;
        EXPECT_FALSE(YUTF8ToUTF16(cut.data(), cut.size(), units));
        // Flushing first makes sure a line still waiting to be written would be seen by the check.
        YConsoleFlush();
        EXPECT_TRUE(capture.lines().empty());
    }
    // 3 is the lowest level that passes the "greater than 2" gate.
    VerbosityScope verbose(3);
    struct Case {
        Bytes bytes;
        const char* text16;
    };
    // One row for each failure kind, so every text that conversionText can return is expected
    // once.
    const Case cases[] = {
        {{0xE2, 0x82}, "conv utf8 fail2"},
        {{0xC3}, "conv utf8 fail1"},
        {{0x80}, "conv utf8 fail3"},
        {{0xED, 0xA0, 0x80}, "conv utf8 fail surrogate1"},
        {{0xF4, 0x90, 0x80, 0x80}, "utf8 fail surrogate1"},
    };
    for (const Case& c : cases) {
        // A fresh capture per row keeps a line from an earlier row from satisfying this one.
        halvane::test::ConsoleCapture capture;
        EXPECT_FALSE(YUTF8ToUTF16(c.bytes.data(), c.bytes.size(), units));
        YConsoleFlush();
        EXPECT_TRUE(consoleHas(capture, c.text16)) << c.text16;
    }
}

TEST(YUTF8, LengthPrintsItsLineAtDefaultVerbosity)
{
    struct Case {
        Bytes bytes;
        const char* text;
    };
    // No verbosity scope is set up here: these lines must appear without raising the level.
    const Case cases[] = {
        {{0xF0, 0x9F, 0x98}, "len utf8 fail2"}, {{0xC3}, "len utf8 fail1"}, {{0xFF}, "len utf8 fail3"}};
    for (const Case& c : cases) {
        halvane::test::ConsoleCapture capture;
        EXPECT_EQ(YUTF8Length(c.bytes.data(), c.bytes.size()), -1);
        YConsoleFlush();
        EXPECT_TRUE(consoleHas(capture, c.text)) << c.text;
    }
}

// Python's strict UTF-8 codec as a second opinion over random byte runs weighted to the edges.
TEST(YUTF8, AgreesWithPythonOnRandomBytes)
{
    HALVANE_REQUIRE_TOOL("python3");
    // A fixed seed gives the same inputs on every run, so a mismatch can be repeated.
    std::mt19937 random(20261215);
    // 8F/90 and 9F/A0 straddle the limits for the second byte: after F0 it must be at least 90,
    // after F4 at most 8F, after E0 at least A0 and after ED at most 9F. Uniform random bytes
    // would seldom hit these.
    const uint8_t interesting[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                   0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEE, 0xEF,
                                   0xF0, 0xF1, 0xF4, 0xF5, 0xF7, 0xF8, 0xFF};
    std::vector<Bytes> inputs;
    for (int n = 0; n < 3000; ++n) {
        Bytes b(1 + random() % 6);
        for (uint8_t& byte : b)
            byte = interesting[random() % sizeof interesting];
        inputs.push_back(b);
    }
    const std::string inPath = halvane::test::testHome() + "/utf8-in.txt";
    {
        // The block closes the file, so its content is fully written before Python opens it.
        std::ofstream in(inPath);
        for (const Bytes& b : inputs) {
            // Each half of the byte is written as its own digit, because std::hex would print 0x00
            // as a single "0" and bytes.fromhex needs two digits per byte.
            for (uint8_t byte : b)
                in << std::hex << (byte >> 4) << (byte & 15);
            in << "\n";
        }
    }
    // Prints one line per input, in order: lower-case hex code points without padding, or "bad".
    // The loop below builds exactly the same form from the library's result.
    const std::string script =
        "import sys\n"
        "for line in open(sys.argv[1]):\n"
        "    try:\n"
        "        print(' '.join('%x' % ord(c) for c in bytes.fromhex(line.strip()).decode('utf-8')) or '-')\n"
        "    except UnicodeDecodeError:\n"
        "        print('bad')\n";
    const std::string scriptPath = halvane::test::testHome() + "/utf8.py";
    // The temporary stream closes at the end of this statement, before the script is started.
    std::ofstream(scriptPath) << script;
    FILE* pipe = popen(("python3 " + scriptPath + " " + inPath).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256];
    // Holds back the lines that YUTF8Length prints for each bad input.
    halvane::test::ConsoleCapture capture;
    for (const Bytes& b : inputs) {
        ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
        std::string expected(line);
        // Drops the newline that fgets keeps.
        expected.pop_back();
        std::vector<uint32_t> points(b.size());
        size_t count = 0;
        std::string actual = "bad";
        if (YUTF8ToUTF32(b.data(), b.size(), points.data(), &count)) {
            std::ostringstream text;
            for (size_t i = 0; i < count; ++i)
                text << (i ? " " : "") << std::hex << points[i];
            actual = count ? text.str() : "-";
        }
        EXPECT_EQ(actual, expected);
        std::u16string units(b.size(), u'\0');
        // The other two functions are held only to the verdict; the code points were compared
        // above.
        EXPECT_EQ(YUTF8ToUTF16(b.data(), b.size(), units.data()), expected != "bad");
        EXPECT_EQ(YUTF8Length(b.data(), b.size()) >= 0, expected != "bad");
    }
    pclose(pipe);
}
