/*
 * Checks the text reader against unrtf on two pasteboard fixtures, then against two tables of
 * short documents, one of regular constructs and one of damaged or extreme input. Every document
 * goes as counted bytes through HVRTFTextReader::plainText. The conversion helpers turn a null
 * result into "(none)", so a missing text shows up as a failed comparison. The tests share no
 * state and can run in any order.
 */
#include "Engine/Clipboard/HVRTFTextReader.h"

#include "Engine/Clipboard/HVClipboardTestSupport.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using clipboard_test::folded;
using clipboard_test::pasteboardFixture;

YSmartPtr<YString> read(const std::string& rtf)
{
    // The size travels with the pointer, so a document with a NUL inside reaches the reader whole.
    return HVRTFTextReader::plainText(YData::dataWithBytes(rtf.data(), rtf.size()).get());
}

std::string utf8(const YString* text)
{
    return text ? text->UTF8String() : "(none)";
}

std::u16string unitsOf(const YString* text)
{
    // Built from the length, so units after an embedded NUL take part in the comparison; a string
    // made from UTF8String() alone would end at the NUL.
    return text ? std::u16string(reinterpret_cast<const char16_t*>(text->UTF16String()), text->length())
                : u"(none)";
}

// unrtf's text output after its header, from Latin-1 (what it prints for code page 1252's upper
// half) to UTF-8.
std::string unrtfText(const std::vector<uint8_t>& rtf)
{
    std::string out = halvane::test::runOnBytes("unrtf --text", rtf);
    // The header ends with a rule of dashes; 18 is its length with the newline. Without a rule the
    // whole output is kept.
    size_t rule = out.find("-----------------\n");
    if (rule != std::string::npos) out = out.substr(rule + 18);
    std::string converted;
    for (unsigned char c : out) {
        if (c < 0x80) {
            converted.push_back(char(c));
        } else {
            // Latin-1 bytes equal their code points, so two UTF-8 bytes are enough: 0xE9 gives
            // 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
            converted.push_back(char(0xC0 | c >> 6));
            converted.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return converted;
}

TEST(HVRTFTextReader, DocumentsReadAsUnrtfReadsThem)
{
    HALVANE_REQUIRE_TOOL("unrtf");
    for (const char* name : {"textedit.rtf", "word.rtf"}) {
        std::vector<uint8_t> rtf = pasteboardFixture(name);
        ASSERT_FALSE(rtf.empty()) << name;
        YSmartPtr<YString> text =
            HVRTFTextReader::plainText(YData::dataWithBytes(rtf.data(), rtf.size()).get());
        ASSERT_TRUE(text) << name;
        std::string expected = unrtfText(rtf);
        // Two empty strings would compare equal, so a run of unrtf that printed nothing has to
        // stop the test here.
        ASSERT_FALSE(expected.empty()) << name;
        // unrtf prints the document information as a header of its own; the text is what follows.
        EXPECT_EQ(folded(utf8(text.get())), folded(expected)) << name;
    }
}

TEST(HVRTFTextReader, LinesCharactersAndCodePages)
{
    struct Case {
        const char* rtf;
        const char* expected;
    };
    const Case cases[] = {
        {"{\\rtf1 one\\par two\\line three\\tab four}", "one\ntwo\nthree\tfour"},
        {"{\\rtf1\\ansi caf\\'e9 \\'93quoted\\'94}", "caf\u00e9 \u201cquoted\u201d"},
        {"{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}",
         "\u041f\u0440\u0438\u0432\u0435\u0442"},
        {"{\\rtf1\\mac \\'8e}", "\u00e9"},
        {"{\\rtf1\\ansi\\ansicpg932 \\'93\\'fa\\'96\\'7b}", "\u65e5\u672c"},
        {"{\\rtf1\\uc1 \\u8364?5 and \\u-3913?}", "\u20ac5 and \uf0b7"},
        {"{\\rtf1\\uc2 \\u8364\\'80\\'80 x {\\uc0 \\u65 B}}", "\u20ac x AB"},
        {"{\\rtf1 \\u-10179?\\u-8704? pair}", "\U0001f600 pair"},
        {"{\\rtf1 \\emdash\\~\\_\\-\\{\\}\\\\}", "\u2014\u00a0\u2011{}\\"},
        {"{\\rtf1 {\\*\\shppict hidden}{\\pict 0123abcd}{\\fonttbl{\\f0 Arial;}}shown}", "shown"},
        {"{\\rtf1 before\\bin4 {}}x after}", "before after"},
        {"{\\rtf1 \\verylongcontrolwordthatgoesonandonandonbeyondthirtytwoletters1 word}", "word"},
        {"{\\rtf1 closed} trailing text is not the document's", "closed"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8(read(c.rtf).get()), c.expected) << c.rtf;
}

TEST(HVRTFTextReader, BadInputGivesATextOrNoneAndNeverReadsPastTheEnd)
{
    struct Case {
        std::string rtf;
        std::optional<std::string> expected; // none: no text
    };
    // 1114112 is 0x110000, one past the last Unicode character. The NUL row gives its lengths, 18
    // and 10, because a plain literal would end at the NUL. The last two rows lie on either side
    // of kMaximumDepth: 5000 nested groups give no text, 900 inside the outer one still read.
    const Case cases[] = {
        {"", std::nullopt},
        {"plain words, no RTF", std::nullopt},
        {"{\\rt", std::nullopt},
        {"{\\rtf1 unclosed {group {deeper", "unclosed group deeper"},
        {"{\\rtf1 extra}}}} closers", "extra"},
        {"{\\rtf1 }}}{{{", ""},
        {"{\\rtf1 \\u1114112? \\u99999999999999? \\u-99999?}", "\ufffd \ufffd \ufffd"},
        {"{\\rtf1 lone \\u-10179? high and \\u-8704? low}", "lone \ufffd high and \ufffd low"},
        {"{\\rtf1 one digit \\'4 and none \\'zz end}", "one digit  and none zz end"},
        {"{\\rtf1 cut \\'4", "cut "},
        {"{\\rtf1 cut \\", "cut "},
        {"{\\rtf1 \\bin999999 binary that runs out", ""},
        {"{\\rtf1\\ansicpg99999 \\'e9}", "\u00e9"},
        {std::string("{\\rtf1 nul\0inside}", 18), std::string("nul\0inside", 10)},
        {"{\\rtf1" + std::string(5000, '{') + "deep" + std::string(5000, '}') + "}", std::nullopt},
        {"{\\rtf1" + std::string(900, '{') + "deep enough" + std::string(900, '}') + "}", "deep enough"},
    };
    for (const Case& c : cases) {
        YSmartPtr<YString> text = read(c.rtf);
        if (!c.expected) {
            // Only the first 40 bytes are printed, since the nesting rows run to thousands of
            // braces.
            EXPECT_FALSE(text) << c.rtf.substr(0, 40);
            continue;
        }
        ASSERT_TRUE(text) << c.rtf.substr(0, 40);
        EXPECT_EQ(
            unitsOf(text.get()),
            unitsOf(
                YString::stringWithBytes(c.expected->data(), c.expected->size(), kYStringEncodingUTF8).get()))
            << c.rtf.substr(0, 40);
    }
}

} // namespace
