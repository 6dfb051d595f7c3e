/*
 * Checks YBase64 with fixed texts, with the base64 command-line tool and by decoding what was
 * encoded. The helpers turn results into plain strings, with "<null>" for a null result, so one
 * table can hold both valid and rejected inputs. The remaining tests cover appending to existing
 * data and the look-up of single characters.
 */
#include "ZoduDideruz/Digest/YBase64.h"

#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YMutableString.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

YSmartPtr<YData> dataOf(const std::vector<uint8_t>& bytes)
{
    return YData::dataWithBytes(bytes.data(), bytes.size());
}

// '<' and '>' are outside the Base64 alphabet, so the text for null can't be mistaken for an
// encoding.
std::string textOf(const YString* text)
{
    return text ? std::string(text->UTF8String()) : std::string("<null>");
}

YSmartPtr<YMutableData> decodeUTF8(const char* text)
{
    return YBase64::decode(YString::stringWithUTF8String(text));
}

// An empty string means that decoding succeeded with no bytes, which the tests must tell apart
// from "<null>".
std::string decodedHex(const char* text)
{
    YSmartPtr<YMutableData> data = decodeUTF8(text);
    return data ? halvane::test::hex(data->bytes(), data->length()) : std::string("<null>");
}

TEST(YBase64, EncodesShortInputsWithPadding)
{
    // The rows run through each remainder modulo 3. The last one reaches the end of the alphabet:
    // 0xFFFEFD splits into 63, 63, 59 and 61, which is "//79".
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"},
                 {"\xff\xfe\xfd", "//79"}};
    for (const auto& c : cases) {
        YSmartPtr<YData> data = YData::dataWithBytes(c.bytes, strlen(c.bytes));
        EXPECT_EQ(textOf(YBase64::encode(data)), c.text) << c.bytes;
    }
    EXPECT_EQ(textOf(YBase64::encode(nullptr)), "");
}

TEST(YBase64, EncodingEqualsTheBase64Tool)
{
    HALVANE_REQUIRE_TOOL("base64");
    // 57 bytes encode to 76 characters, the width at which the tool breaks lines by default. The
    // option -w0 turns that off, because encode writes no line breaks.
    for (size_t length : {1u, 2u, 3u, 4u, 56u, 57u, 58u, 1000u, 4099u}) {
        std::vector<uint8_t> bytes = halvane::test::patternBytes(length, uint32_t(length));
        const std::string expected = halvane::test::trimmed(halvane::test::runOnBytes("base64 -w0", bytes));
        YSmartPtr<YMutableString> text = YBase64::encode(dataOf(bytes));
        ASSERT_TRUE(text);
        // Compares the real length with the formula that encode uses to reserve its buffer.
        EXPECT_EQ(text->length(), YBase64::encodedLength(length));
        EXPECT_EQ(textOf(text), expected) << length;
        YSmartPtr<YMutableData> back = YBase64::decode(text);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->isEqual(dataOf(bytes))) << length;
    }
}

TEST(YBase64, EncodeIntoDataAppendsAfterTheExistingBytes)
{
    // The two bytes already present must survive, with the 8 new characters directly after them.
    YSmartPtr<YMutableData> destination = YMutableData::dataWithBytes("ab", 2);
    EXPECT_EQ(YBase64::encodeIntoData(YData::dataWithBytes("foob", 4), destination), 0);
    // The appended text has no terminator, so the string is built with an explicit length.
    EXPECT_EQ(std::string(static_cast<const char*>(destination->bytes()), destination->length()),
              "abZm9vYg==");
    EXPECT_EQ(YBase64::encodeIntoData(YData::dataWithBytes("x", 1), nullptr), -5);
}

TEST(YBase64, DecodesValidTextAndRejectsEverythingElse)
{
    // The hex column holds the decoded bytes. The rows ending in "*" put the invalid character in
    // a tail of two and in a tail of one, which decode checks separately.
    const struct {
        const char* text;
        const char* hex;
    } cases[] = {
        {"", ""},
        {"=", ""},
        {"====", ""},
        {"AQ==", "01"},
        {"AQ", "01"}, // padding is optional
        {"AQ=", "01"},
        {"AQI=", "0102"},
        {"AQID", "010203"},
        {"AQIDB", "010203"}, // a fifth character forms no byte
        {"//79", "fffefd"},
        {"AQ\n", "<null>"}, // line breaks and blanks make the text invalid
        {"AQID\r\nBA==", "<null>"},
        {"A Q==", "<null>"},
        {" AQ==", "<null>"},
        {"AQ=D", "<null>"}, // "=" only at the end
        {"AQ-_", "<null>"}, // the URL alphabet is another coding
        {"AQIDB*", "<null>"},
        {"AQID*", "<null>"},
        {"\xc5\x81QID", "<null>"}, // U+0141: its low byte is "A", but it is no Base64 character
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodedHex(c.text), c.hex) << c.text;
    EXPECT_FALSE(YBase64::decode(nullptr));
}

TEST(YBase64, ValueOfCharacter)
{
    // 0x141 and 0xFF41 have the low byte of 'A' and 0x12B that of '+', so they would pass if only
    // the low 8 bits were looked at.
    const struct {
        YUniChar character;
        int32_t value;
    } cases[] = {{u'A', 0},  {u'Z', 25}, {u'a', 26},  {u'z', 51},  {u'0', 52},  {u'9', 61},
                 {u'+', 62}, {u'/', 63}, {u'=', -1},  {u' ', -1},  {u'-', -1},  {u'\n', -1},
                 {0, -1},    {0xFF, -1}, {0x141, -1}, {0x12B, -1}, {0xFF41, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(YBase64::valueOfCharacter(c.character), c.value) << int(c.character);
}

} // namespace
