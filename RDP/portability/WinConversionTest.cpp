/*
 * Compares the conversions with Python's strict codecs, then fixes edge cases by hand. The tables
 * hold hex text; one Python run per table answers, in table order, whether a case decoded whole
 * and what its valid prefix converts to. The two comparison tests run the counting, writing and
 * allocating forms on each case and hold them to that answer. The other tests use literal inputs
 * for terminators, refused arguments and destinations that are too small, and need no Python.
 */
#include "RDP/portability/WinConversion.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> fromHexBytes(const std::string& hex) { return halvane::test::fromHex(hex); }

std::u16string unitsFromLEHex(const std::string& hex)
{
    std::vector<uint8_t> bytes = fromHexBytes(hex);
    std::u16string units;
    // Testing i + 1 against the size, instead of subtracting from it, keeps empty input from
    // wrapping around.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) units.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
    return units;
}

std::string unitsToLEHex(const char16_t* units, size_t count)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i) {
        // The low byte goes first, to match the hex of Python's "utf-16-le" output.
        bytes.push_back(uint8_t(units[i]));
        bytes.push_back(uint8_t(units[i] >> 8));
    }
    return halvane::test::hex(bytes.data(), bytes.size());
}

// BMP, astral, boundary and ill-formed inputs, as UTF-8 bytes and as UTF-16LE bytes.
const char* const kUTF8Cases[] = {
    "616263", "c3a9", "e282ac", "f09f9880", "7f", "c280", "dfbf", "e0a080", "efbfbf", "f0908080", "f48fbfbf",
    "eda080", "edbfbf", "ed9fbf", "ee8080", "c080", "c1bf", "e08080", "f08f8080", "f4908080", "f5808080", "ff",
    "80", "bf41", "e282", "f09f98", "c3", "41c3", "61e28241", "e2ac82", "f09f9880f09f9881", "00", "6100",
    "e6bca2e5ad97", "c3a9c3"};
// Each unit is written low byte first: 3dd800de is the pair D83D DE00, 00d8 a lone high surrogate,
// 00dc a lone low one, and 41003dd8 the letter A followed by half a pair.
const char* const kUTF16Cases[] = {
    "610062006300", "e900", "ac20", "3dd800de", "ffff", "00d8", "00dc", "00d84100", "4100ffdb", "ffdbffdf",
    "00d800d8", "00dc00d8", "7f008000ff07000800d8", "0000", "3dd800de3dd801de", "41003dd8"};

// Python's strict codec on each case: "<complete 0/1> <hex of the converted prefix>".
std::vector<std::pair<bool, std::string>> pythonConversions(const char* source, const char* target,
                                                            const char* const* cases, size_t count)
{
    // The script splits its input on whitespace, so an empty case would vanish and shift the
    // results after it; the tables hold none.
    std::string input;
    for (size_t i = 0; i < count; ++i) input += std::string(cases[i]) + "\n";
    // On an error e.start is the offset of the first bad sequence, so b[:e.start] is the valid
    // prefix, just what the strict loops convert before they stop. For 41c3 the UTF-8 run prints
    // "0 4100". An empty prefix is printed as "-", so that each line keeps two fields for the
    // reader below.
    std::string script = std::string("import sys\n"
                                     "for line in open(sys.argv[1]).read().split():\n"
                                     "    b = bytes.fromhex(line)\n"
                                     "    try:\n"
                                     "        t = b.decode(\"") + source + "\"); ok = 1\n"
                         "    except UnicodeDecodeError as e:\n"
                         "        t = b[:e.start].decode(\"" + source + "\"); ok = 0\n"
                         "    print(ok, t.encode(\"" + target + "\").hex() or \"-\")\n";
    std::string output = halvane::test::runPython(script, std::vector<uint8_t>(input.begin(), input.end()));
    std::istringstream lines(output);
    std::vector<std::pair<bool, std::string>> results;
    int ok;
    std::string hex;
    while (lines >> ok >> hex) results.emplace_back(ok == 1, hex == "-" ? "" : hex);
    return results;
}

} // namespace

TEST(WinConversion, UTF8ToUTF16AgreesWithPythonsStrictCodec)
{
    HALVANE_REQUIRE_TOOL("python3");
    size_t count = std::size(kUTF8Cases);
    auto expected = pythonConversions("utf-8", "utf-16-le", kUTF8Cases, count);
    // Fatal on a mismatch, because the loop indexes expected by case number.
    ASSERT_EQ(expected.size(), count);
    for (size_t i = 0; i < count; ++i) {
        std::vector<uint8_t> bytes = fromHexBytes(kUTF8Cases[i]);
        auto* source = reinterpret_cast<const char*>(bytes.data());
        int length = int(bytes.size());
        // Larger than any case needs, as the longest is 8 bytes; a stop therefore comes from the
        // input and not from the room.
        char16_t out[64];
        int needed = MultiByteToWideChar(CP_UTF8, 0, source, length, nullptr, 0);
        int written = MultiByteToWideChar(CP_UTF8, 0, source, length, out, 64);
        EXPECT_EQ(needed, written) << kUTF8Cases[i];
        EXPECT_EQ(unitsToLEHex(out, size_t(written)), expected[i].second) << kUTF8Cases[i];
        // The allocating form succeeds exactly when the whole input is well-formed.
        std::string terminated(source, bytes.size());
        LPWSTR converted = nullptr;
        int result = ConvertToUnicode(CP_UTF8, 0, terminated.c_str(), length, &converted, 0);
        EXPECT_EQ(result != 0, expected[i].first && length > 0) << kUTF8Cases[i];
        if (result) {
            EXPECT_EQ(unitsToLEHex(converted, size_t(result)), expected[i].second) << kUTF8Cases[i];
        } else {
            // A failed call must leave the pointer null, since the counting pass rejects the
            // source before anything is allocated.
            EXPECT_EQ(converted, nullptr) << kUTF8Cases[i];
        }
        std::free(converted);
    }
}

TEST(WinConversion, UTF16ToUTF8AgreesWithPythonsStrictCodec)
{
    HALVANE_REQUIRE_TOOL("python3");
    size_t count = std::size(kUTF16Cases);
    auto expected = pythonConversions("utf-16-le", "utf-8", kUTF16Cases, count);
    ASSERT_EQ(expected.size(), count);
    for (size_t i = 0; i < count; ++i) {
        std::u16string units = unitsFromLEHex(kUTF16Cases[i]);
        int length = int(units.size());
        // Ample as well: the longest case has 5 units, at most 15 bytes.
        char out[64];
        int needed = WideCharToMultiByte(CP_UTF8, 0, units.c_str(), length, nullptr, 0, nullptr, nullptr);
        int written = WideCharToMultiByte(CP_UTF8, 0, units.c_str(), length, out, 64, nullptr, nullptr);
        EXPECT_EQ(needed, written) << kUTF16Cases[i];
        EXPECT_EQ(halvane::test::hex(out, size_t(written)), expected[i].second) << kUTF16Cases[i];
        LPSTR converted = nullptr;
        int result = ConvertFromUnicode(CP_UTF8, 0, units.c_str(), length, &converted, 0, nullptr, nullptr);
        EXPECT_EQ(result != 0, expected[i].first && length > 0) << kUTF16Cases[i];
        if (result) {
            EXPECT_EQ(halvane::test::hex(converted, size_t(result)), expected[i].second) << kUTF16Cases[i];
            // The count leaves out the added zero byte, so it sits at index result.
            EXPECT_EQ(converted[result], 0);
        }
        std::free(converted);
    }
}

TEST(WinConversion, AllocatingFormsCountTheTerminator)
{
    LPWSTR wide = nullptr;
    // With -1 the terminator is converted and counted: three letters and a zero make 4.
    EXPECT_EQ(ConvertToUnicode(CP_UTF8, 0, "abc", -1, &wide, 0), 4);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(wide, 4), std::u16string(u"abc\0", 4));
    std::free(wide);

    wide = nullptr;
    // The four bytes are U+1F600, which becomes the pair D83D DE00; the terminator brings the
    // count to 3.
    EXPECT_EQ(ConvertToUnicode(CP_UTF8, 0, "\xF0\x9F\x98\x80", -1, &wide, 0), 3);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide[0], 0xD83D);
    EXPECT_EQ(wide[1], 0xDE00);
    EXPECT_EQ(wide[2], 0);
    std::free(wide);

    const char16_t abc[] = {u'a', u'b', u'c'};
    LPSTR narrow = nullptr;
    // The source has no terminator and the count stays 3. The fourth byte read below is the zero
    // that the allocation adds.
    EXPECT_EQ(ConvertFromUnicode(CP_UTF8, 0, abc, 3, &narrow, 0, nullptr, nullptr), 3);
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(std::string(narrow, 4), std::string("abc\0", 4));
    std::free(narrow);

    // These three calls return before they look at *destination, so the stale value of wide does
    // not matter. Set it to null before adding a call that gets further.
    EXPECT_EQ(ConvertToUnicode(CP_UTF8, 0, nullptr, -1, &wide, 0), 0);
    EXPECT_EQ(ConvertToUnicode(CP_UTF8, 0, "abc", -1, nullptr, 0), 0);
    EXPECT_EQ(ConvertToUnicode(CP_UTF8, 0, "abc", 0, &wide, 0), 0);
}

TEST(WinConversion, PartCasesOfTheCountingForms)
{
    char16_t out[4] = {0x7777, 0x7777, 0x7777, 0x7777};
    // C0 cannot lead a sequence, so the loop stops before the first unit and the 0x7777 mark stays
    // in place.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC0\x80", 2, out, 4), 0);
    EXPECT_EQ(out[0], 0x7777);
    // A high surrogate must be followed by a low one; 0x0041 is not, so no byte is produced.
    const char16_t lone[] = {0xD800, 0x0041};
    char bytes[8];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, 2, bytes, 8, nullptr, nullptr), 0);
    // Both this and the next call give 0, for different reasons: a length of 0 has nothing to
    // convert, while -2 is refused as an argument.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 0, out, 4), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -2, out, 4), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4);
}

TEST(WinConversion, DestinationOneTooSmallIsNeverOverrun)
{
    // "a" and an astral character: 3 units, 5 bytes.
    const char* text = "a\xF0\x9F\x98\x80";
    char16_t units[4] = {0x7777, 0x7777, 0x7777, 0x7777};
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, 5, units, 2), 1); // the pair does not fit whole
    EXPECT_EQ(units[1], 0x7777);
    LPWSTR given = units;
    // The counting pass finds 3 units, but the writing pass stops after "a" with a room of 2. The
    // plain form above reports that prefix as 1; the allocating form turns it into 0.
    EXPECT_EQ(ConvertToUnicode(CP_UTF8, 0, text, 5, &given, 2), 0);
    EXPECT_EQ(units[2], 0x7777);
    EXPECT_EQ(ConvertToUnicode(CP_UTF8, 0, text, 5, &given, 3), 3);

    const char16_t wide[] = {u'a', 0xD83D, 0xDE00};
    char bytes[6] = {'#', '#', '#', '#', '#', '#'};
    // After "a" 3 bytes are left and the astral character needs 4, so nothing of it is written.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, 3, bytes, 4, nullptr, nullptr), 1);
    EXPECT_EQ(bytes[1], '#');
    LPSTR givenBytes = bytes;
    EXPECT_EQ(ConvertFromUnicode(CP_UTF8, 0, wide, 3, &givenBytes, 4, nullptr, nullptr), 0);
    EXPECT_EQ(bytes[5], '#');
    // An exact fit succeeds. A caller's buffer gets no extra zero byte, so the mark in bytes[5]
    // must survive.
    EXPECT_EQ(ConvertFromUnicode(CP_UTF8, 0, wide, 3, &givenBytes, 5, nullptr, nullptr), 5);
    EXPECT_EQ(bytes[5], '#');
}
