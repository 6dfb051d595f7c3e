// The text adapters: UTF-8 bytes of strings, ranges and unit runs (checked against Python's
// encoder), surrogate handling, the formatter through both outputs, and decoding from a stream.

#include "RizuDuvadudova/YTextToStream.h"
#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YDataInputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YStreamToString.h"
#include "RizuDuvadudova/YTextToString.h"
#include "RizuDuvadudova/YUTF16ToUTF8.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

// Records every write separately.
class RecordingStream : public YOutputStream {
public:
    // A negative failAfter never fails, and 0 refuses the first write. The limit is compared with
    // the writes now held, so clearing the list restarts the count; a refused write is not
    // recorded.
    YResult write(const void* bytes, uint64_t length) override
    {
        if (failAfter >= 0 && static_cast<int>(writes.size()) >= failAfter) return kYResultBrokenPipe;
        writes.emplace_back(static_cast<const char*>(bytes), length);
        return 0;
    }
    std::string all() const
    {
        std::string text;
        for (const std::string& w : writes)
            text += w;
        return text;
    }
    std::vector<std::string> writes;
    int failAfter = -1;
};

// Takes bare code units, so that a test can build strings with unpaired surrogates.
YSmartPtr<YString> units(std::initializer_list<YUniChar> list)
{
    std::vector<YUniChar> v(list);
    return YString::stringWithCharacters(v.data(), v.size());
}

TEST(YTextToStreamTest, StringsBecomeUTF8InOneWritePerRange)
{
    YSmartPtr<RecordingStream> stream = YMake<RecordingStream>();
    YSmartPtr<YTextToStream> text = YMake<YTextToStream>(stream);
    // One character of each encoded length, from one byte to four: ten bytes from five units.
    EXPECT_EQ(text->writeString(units({0x61, 0xE9, 0x20AC, 0xD83D, 0xDE00})), 0);
    EXPECT_EQ(stream->all(), "\x61\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(stream->writes.size(), 1u);

    // Longer than the stack buffer: still one write, the same bytes as Python's encoder.
    std::u16string longText;
    // Every fifth unit takes three bytes and the others one, in a pattern tied to the index, so a
    // wrong offset or length changes the bytes.
    for (int i = 0; i < 3000; ++i)
        longText += static_cast<char16_t>(i % 5 == 0 ? 0x20AC : 0x41 + i % 26);
    stream->writes.clear();
    YSmartPtr<YString> big = YString::stringWithCharacters(longText.data(), longText.size());
    // 2000 units are above the 512 that fit on the stack, so this takes the heap path; 400 of them
    // take three bytes, which makes 2800 bytes in all.
    EXPECT_EQ(text->writeStringRange(big, 10, 2000), 0);
    EXPECT_EQ(stream->writes.size(), 1u);
    HALVANE_REQUIRE_TOOL("python3");
    // Builds the same 3000 characters by the same formula; the slice 10 to 2010 matches location
    // 10 and length 2000.
    std::string command =
        "python3 -c \"import sys; s=''.join(chr(0x20ac) if i%5==0 else chr(0x41+i%26) for i in "
        "range(3000)); sys.stdout.buffer.write(s[10:2010].encode('utf-8'))\"";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string expected;
    char chunk[4096];
    while (size_t n = fread(chunk, 1, sizeof chunk, pipe))
        expected.append(chunk, n);
    pclose(pipe);
    EXPECT_EQ(stream->all(), expected);
    // One unit is left at 2999, so asking for two goes past the end.
    EXPECT_EQ(text->writeStringRange(big, 2999, 2), kYResultInvalidArguments);
}

TEST(YTextToStreamTest, SurrogatesThatCannotBeEncodedFailAfterWhatPrecedes)
{
    YSmartPtr<RecordingStream> stream = YMake<RecordingStream>();
    YTextToStream text(stream);
    // The diagnostic is printed only when the verbosity is above 2; the level goes back to 2 once
    // the output is captured.
    YSetLibraryVerbosityForTesting(3);
    std::string console;
    {
        halvane::test::ConsoleCapture capture;
        EXPECT_EQ(text.writeString(units({0x41, 0x42, 0xD83D})), kYResultFail);
        // Flushed while the capture is still in place, before its text is read.
        YConsoleFlush();
        console = capture.text();
    }
    YSetLibraryVerbosityForTesting(2);
    EXPECT_EQ(stream->all(), "AB");
    EXPECT_NE(console.find("string ends on high surrogate"), std::string::npos);

    stream->writes.clear();
    const YUniChar lone[] = {0x41, 0xDC00, 0x42};
    // The first round writes "A" and stops at the lone low surrogate; the second finds it at the
    // front, consumes nothing and fails.
    EXPECT_EQ(text.writeCharacters(lone, 3), kYResultFail);
    EXPECT_EQ(stream->all(), "A");
    stream->writes.clear();
    // The same fault by the other path: the range is encoded once, the part before the surrogate
    // is written, and the incomplete conversion is then reported.
    EXPECT_EQ(text.writeString(units({0x43, 0xDC00, 0x44})), kYResultFail);
    EXPECT_EQ(stream->all(), "C");
}

TEST(YTextToStreamTest, CharacterRunsGoInChunksThatKeepPairsWhole)
{
    // U+20000, followed by the last and the first code points that need a pair, U+10FFFF and
    // U+10000.
    const struct {
        std::vector<YUniChar> units;
        const char* bytes;
    } pairs[] = {
        {{0xD840, 0xDC00}, "\xF0\xA0\x80\x80"},
        {{0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},
        {{0xD800, 0xDC00}, "\xF0\x90\x80\x80"},
    };
    for (const auto& c : pairs) {
        YSmartPtr<RecordingStream> stream = YMake<RecordingStream>();
        YTextToStream text(stream);
        EXPECT_EQ(text.writeCharacters(c.units.data(), c.units.size()), 0);
        EXPECT_EQ(stream->all(), c.bytes);
    }

    YSmartPtr<RecordingStream> stream = YMake<RecordingStream>();
    YTextToStream text(stream);
    std::vector<YUniChar> ascii(400, 'a');
    EXPECT_EQ(text.writeCharacters(ascii.data(), ascii.size()), 0);
    // 400 units split into 170, 170 and 60.
    ASSERT_EQ(stream->writes.size(), 3u);
    EXPECT_EQ(stream->writes[0].size(), 170u);
    EXPECT_EQ(stream->writes[2].size(), 60u);

    stream->writes.clear();
    // The pair sits on units 169 and 170, across the first chunk boundary. The first write must
    // stop after 169 bytes and the second begin with the complete four-byte character.
    ascii[169] = 0xD83D;
    ascii[170] = 0xDE00;
    EXPECT_EQ(text.writeCharacters(ascii.data(), ascii.size()), 0);
    EXPECT_EQ(stream->writes[0].size(), 169u);
    EXPECT_EQ(stream->writes[1].substr(0, 4), "\xF0\x9F\x98\x80");
    // 398 letters remain beside the pair, so no unit is lost or written twice.
    EXPECT_EQ(stream->all().size(), 398u + 4u);

    // A failing stream's result is passed on; without a stream nothing is written.
    stream->failAfter = 0;
    // The stream refuses this write, and its own result must come back rather than the general
    // failure code.
    EXPECT_EQ(text.writeCharacters(ascii.data(), 3), kYResultBrokenPipe);
    YTextToStream none;
    EXPECT_EQ(none.writeCString("x", kYStringEncodingUTF8), kYResultNotReady);
    EXPECT_EQ(none.writeString(units({0x41})), kYResultNotReady);
    stream->failAfter = -1;
    stream->writes.clear();
    // The encoding is refused before anything is written, so the stream holds only the bytes of
    // the next call when it is compared.
    EXPECT_EQ(text.writeCString("abc", kYStringEncodingASCII), kYResultNotImplemented);
    EXPECT_EQ(text.writeCString("h\xC3\xA9", kYStringEncodingUTF8), 0);
    EXPECT_EQ(stream->all(), "h\xC3\xA9");
}

TEST(YTextToStreamTest, FormattedTextReachesBothOutputs)
{
    YSmartPtr<RecordingStream> stream = YMake<RecordingStream>();
    YSmartPtr<YTextToStream> toStream = YMake<YTextToStream>(stream);
    // %s is given UTF-8 bytes and %S UTF-16 units; both have to come out as UTF-8.
    EXPECT_EQ(toStream->writeFormat("%d items, %s: %S", 3, "caf\xC3\xA9", u"\u20AC"), 0);
    EXPECT_EQ(stream->all(), "3 items, caf\xC3\xA9: \xE2\x82\xAC");
    EXPECT_EQ(stream->writes.size(), 1u); // a formatted line is one write

    YSmartPtr<YMutableString> string = YMutableString::string();
    YSmartPtr<YTextToString> toString = YMake<YTextToString>(string);
    EXPECT_EQ(toString->writeFormat("%d items", 3), 0);
    EXPECT_EQ(toString->writeCharacterRepeated('!', 2), 0);
    // Location 1 and length 2 of "ABC" append "BC" to what the earlier calls left in the string.
    EXPECT_EQ(toString->writeStringRange(units({0x41, 0x42, 0x43}), 1, 2), 0);
    EXPECT_STREQ(string->UTF8String(), "3 items!!BC");
    EXPECT_NE(toString->cast(MTextOutput::kClassName), nullptr);
    EXPECT_NE(toStream->cast(MTextOutput::kClassName), nullptr);
}

TEST(YTextToStreamTest, StreamToStringHandsOutCharactersAndPairHalves)
{
    const char bytes[] = "\xF0\x9F\x98\x80";
    YSmartPtr<YDataInputStream> stream = YDataInputStream::inputStreamWithBytes(bytes, 4);
    YStreamToString reader(stream);
    YUniChar unit = 0;
    EXPECT_EQ(reader.readCharacter(&unit), 0);
    EXPECT_EQ(unit, 0xD83D);
    // The first read takes all four bytes, although it hands out only the high half of the pair.
    EXPECT_EQ(stream->position(), 4);
    stream->seek(0); // the second half must not come from the stream
    EXPECT_EQ(reader.readCharacter(&unit), 0);
    EXPECT_EQ(unit, 0xDE00);
    // The position has not moved from 0, so the low half came from the reader's own state.
    EXPECT_EQ(stream->position(), 0);
    stream->seekToEnd();
    // With both halves handed out nothing is pending, so the end of the stream shows.
    EXPECT_EQ(reader.readCharacter(&unit), kYResultEOF);

    // The code point is compared only when the read succeeds. A sequence cut off by the end of the
    // input gives the end-of-file result, unlike malformed bytes, which fail. The lead byte 0xFC
    // announces six bytes by the length rule tested below, yet decoding such a sequence fails.
    const struct {
        std::string bytes;
        YResult result;
        uint32_t codePoint;
    } cases[] = {
        {"\xE2\x82\xAC", 0, 0x20AC},
        {"a", 0, 0x61},
        {"\x80", kYResultFail, 0},
        {"\xC0\x80", kYResultFail, 0},     // overlong
        {"\xED\xA0\x80", kYResultFail, 0}, // an encoded surrogate
        {"\xE2\x82", kYResultEOF, 0},      // cut short
        {"\xFC\x80\x80\x80\x80\x80", kYResultFail, 0},
    };
    for (const auto& c : cases) {
        YSmartPtr<YDataInputStream> input =
            YDataInputStream::inputStreamWithBytes(c.bytes.data(), c.bytes.size());
        YStreamToString text(input);
        uint32_t codePoint = 0;
        EXPECT_EQ(text.readCodePoint(&codePoint), c.result) << c.bytes;
        if (c.result == 0) {
            EXPECT_EQ(codePoint, c.codePoint);
        }
    }

    // A bad byte does not wedge the reader: the next character follows it.
    YSmartPtr<YDataInputStream> mixed = YDataInputStream::inputStreamWithBytes("\x80z", 2);
    YStreamToString text(mixed);
    EXPECT_EQ(text.readCharacter(&unit), kYResultFail);
    // The failed read must have consumed the bad byte, or this one would meet it again.
    EXPECT_EQ(text.readCharacter(&unit), 0);
    EXPECT_EQ(unit, 'z');
}

TEST(YTextToStreamTest, UTF8HelpersFollowTheLeadByteRule)
{
    // Both ends of each lead-byte range. Continuation bytes, 0xFE and 0xFF start no sequence and
    // give -1, while 0xF8 to 0xFD still get lengths of five and six.
    const struct {
        uint8_t byte;
        int32_t length;
    } leads[] = {{0x00, 1}, {0x7F, 1}, {0x80, -1}, {0xBF, -1}, {0xC0, 2}, {0xDF, 2}, {0xE0, 3},  {0xEF, 3},
                 {0xF0, 4}, {0xF7, 4}, {0xF8, 5},  {0xFB, 5},  {0xFC, 6}, {0xFD, 6}, {0xFE, -1}, {0xFF, -1}};
    for (const auto& c : leads)
        EXPECT_EQ(YUTF8SequenceLength(c.byte), c.length) << int(c.byte);

    const YUniChar mixed[] = {'a', 0xE9};
    uint8_t out[8];
    // Starts from values that no right answer here has, so an output left unwritten would show.
    uint64_t consumed = 9, produced = 9;
    // With false as the last argument the conversion stops at the first non-ASCII unit here, after
    // the "a" has been produced; the stream writer passes true and gets such units encoded.
    EXPECT_FALSE(YUTF16ToUTF8(out, mixed, 2, &consumed, &produced, false));
    EXPECT_EQ(consumed, 1u);
    EXPECT_EQ(produced, 1u);
    // The code points on either side of each change in length, and the highest one.
    const uint32_t points[] = {0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF};
    const uint64_t sizes[] = {1, 2, 2, 3, 3, 4, 4};
    for (size_t i = 0; i < 7; ++i) {
        uint64_t length = 0;
        YUTF8EncodeCodePoint(points[i], out, &length);
        EXPECT_EQ(length, sizes[i]);
    }
}

} // namespace
