/*
 * Tests drive an RFBClipboard from both ends of the wire. Payloads it builds are handed to
 * Python's zlib, so the expected hex comes from an independent reader. Payloads it parses are
 * built here with zlib by deflated(), field() and concat(), then run through parse(), which puts a
 * marker behind them. Nearly every parsing case checks two things: the result, and that the stream
 * stands exactly on the marker, because a session would lose its message framing if a payload,
 * good or bad, left bytes behind or took too many.
 */
#include "Engine/RFB/Session/RFBClipboard.h"

#include "Engine/Clipboard/HVClipboardTestSupport.h"
#include "RizuDuvadudova/YDataInputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

using clipboard_test::Bytes;
using clipboard_test::bytesOf;
using clipboard_test::D;
using clipboard_test::S;
using halvane::test::fromHex;
using halvane::test::hex;
using halvane::test::runPython;
using halvane::test::trimmed;

// Python's zlib reads a provide payload: "fields-hex eof-flag".
const char kPythonInflate[] = R"(
import sys, zlib
d = zlib.decompressobj()
out = d.decompress(open(sys.argv[1], "rb").read())
print(out.hex(), d.eof)
)";

// Fields (length, bytes) compressed as a server would, ending with a sync flush (or finished).
Bytes deflated(const Bytes& plain, int level = 6, int flush = Z_SYNC_FLUSH)
{
    // A value-initialised z_stream leaves the allocator hooks null, so zlib uses its own.
    z_stream z{};
    deflateInit(&z, level);
    // compressBound plus some slack for the flush marker leaves room for the whole output, so one
    // deflate call is enough and no loop is needed.
    Bytes out(compressBound(uLong(plain.size())) + 64);
    z.next_in = const_cast<Bytef*>(plain.data());
    z.avail_in = uInt(plain.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    // With Z_SYNC_FLUSH the output ends on a byte boundary but has no final block, so an inflater
    // gets all the data without ever seeing the stream's end. Z_FINISH closes it instead.
    deflate(&z, flush);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

Bytes field(const std::string& bytes)
{
    // The length goes out most significant byte first: five bytes of content give 00 00 00 05. It
    // counts only the content, including a terminator if the caller put one there.
    uint32_t n = uint32_t(bytes.size());
    Bytes out = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Parses a payload followed by a marker, as a session's reader would: the result and whether
// the stream then stands exactly on the marker.
struct Parsed {
    YResult result;
    bool aligned;
};

Parsed parse(RFBClipboard* clipboard, uint32_t flags, const Bytes& payload)
{
    // The marker catches errors in both directions: reading too far swallows AB, and stopping
    // early leaves payload bytes where AB CD should be.
    Bytes stream = concat({payload, {0xAB, 0xCD}});
    auto input = YDataInputStream::inputStreamWithData(D(stream).get());
    // Bounds the wait when a parser asks for more bytes than the stream holds.
    input->setTimeout(1);
    YResult result = clipboard->setFromProvidePayload(flags, input.get(), uint32_t(payload.size()));
    uint8_t marker[2] = {};
    uint64_t count = 0;
    input->readFully(marker, 2, &count);
    // Alignment is reported apart from the result, since a failed parse must also leave the stream
    // on the marker.
    return Parsed{result, count == 2 && marker[0] == 0xAB && marker[1] == 0xCD};
}

TEST(RFBClipboardTest, CapsPayload)
{
    YSmartPtr<YData> data;
    // 0x1B in the top byte is caps, request, notify and provide (0x01 + 0x02 + 0x08 + 0x10),
    // without peek. The low 3 is text and RTF.
    EXPECT_EQ(RFBClipboard::capsPayload(false, &data), 0x1B000003u);
    EXPECT_EQ(hex(data->bytes(), data->length()), "0000000000000000");
    EXPECT_EQ(RFBClipboard::capsPayload(true, &data), 0x1B000003u);
    // Two big-endian words of 0x1000, so 4096 for text and 4096 for RTF. Without autoSync both are
    // zero while the flags stay the same.
    EXPECT_EQ(hex(data->bytes(), data->length()), "0000100000001000");

    auto clipboard = YMake<RFBClipboard>();
    EXPECT_EQ(clipboard->serverCapsFlags(), 0u);
    clipboard->setServerCaps(0x1000001, 1, 2, 3, 4);
    EXPECT_EQ(clipboard->serverCapsFlags(), 0x1000001u);
    EXPECT_EQ(clipboard->serverMaxSizes(), (std::array<uint32_t, 4>{1, 2, 3, 4}));
    // Goes through the class's cast(), which must still answer to the base class's name.
    EXPECT_TRUE(YCastPtr<HVClipboard>(clipboard.get()));
}

TEST(RFBClipboardTest, ProvidePayloadAsPythonReadsIt)
{
    HALVANE_REQUIRE_TOOL("python3");
    auto clipboard = YMake<RFBClipboard>();
    clipboard->setText(S("a\nb").get());
    uint32_t flags = 0;
    YSmartPtr<YData> data;
    ASSERT_EQ(clipboard->providePayload(&flags, &data), kYResultOK);
    EXPECT_EQ(flags, 0x10000000u); // no caps from the server: nothing offered
    // Even with no fields the payload is a valid, unfinished zlib stream. Python prints an empty
    // hex string, so the line starts with the separating space.
    EXPECT_EQ(trimmed(runPython(kPythonInflate, bytesOf(data.get()))), " False");

    clipboard->setServerCaps(0x1000000 | 0x1, 0, 0, 0, 0);
    ASSERT_EQ(clipboard->providePayload(&flags, &data), kYResultOK);
    EXPECT_EQ(flags, 0x10000001u);
    Bytes bytes = bytesOf(data.get());
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(hex(bytes.data() + bytes.size() - 4, 4), "0000ffff"); // sync flush, stream left open
    // The three characters of "a\nb" become five bytes: 61, 0D 0A for the lone LF, 62 and a
    // terminating 00. The length field counts the terminator.
    EXPECT_EQ(trimmed(runPython(kPythonInflate, bytes)), "00000005610d0a6200 False");

    // The format bit alone is not enough without the caps bit.
    clipboard->setServerCaps(0xF, 0, 0, 0, 0);
    ASSERT_EQ(clipboard->providePayload(&flags, &data), kYResultOK);
    EXPECT_EQ(flags, 0x10000000u);
}

TEST(RFBClipboardTest, EveryFormatTheServerTakes)
{
    HALVANE_REQUIRE_TOOL("python3");
    auto clipboard = YMake<RFBClipboard>();
    clipboard->setText(S("t").get());
    clipboard->setRTF(S("{\\rtf1\n}").get());
    clipboard->setHTML(D({'<', 'p', '>'}));
    Bytes dib(40 + 4, 0);
    // A minimal bitmap: a header of 40 bytes, width 1, height 1, one plane and 32 bits per pixel,
    // followed by the 4 bytes of its single pixel.
    dib[0] = 40, dib[4] = 1, dib[8] = 1, dib[12] = 1, dib[14] = 32;
    clipboard->setDIB(D(dib));
    clipboard->setServerCaps(0x1000000 | 0xF, 0, 0, 0, 0);
    uint32_t flags = 0;
    YSmartPtr<YData> data;
    ASSERT_EQ(clipboard->providePayload(&flags, &data), kYResultOK);
    EXPECT_EQ(flags, 0x1000000Fu);
    std::string expected = "0000000274"
                           "00"
                           "0000000a7b5c727466310d0a7d"
                           "00"
                           "000000043c703e"
                           "00"
                           "0000002d" +
                           hex(dib.data(), dib.size()) + "00 False";
    // Every field, even HTML and the DIB, gains a trailing zero that its length includes, so the
    // 44-byte bitmap is announced as 0x2D, which is 45. The order is text, RTF, HTML, DIB.
    EXPECT_EQ(trimmed(runPython(kPythonInflate, bytesOf(data.get()))), expected);

    // Only what the clipboard yields is sent.
    auto textOnly = YMake<RFBClipboard>();
    textOnly->setServerCaps(0x1000000 | 0xF, 0, 0, 0, 0);
    textOnly->setText(S("x").get());
    ASSERT_EQ(textOnly->providePayload(&flags, &data), kYResultOK);
    // The caps allow four formats, but the returned flags name text alone. They must match the
    // fields really present, since a receiver finds each field only by its position.
    EXPECT_EQ(flags, 0x10000001u);
}

TEST(RFBClipboardTest, ReadsFieldsAndConsumesExactlyThePayload)
{
    auto clipboard = YMake<RFBClipboard>();
    // The explicit length 5 keeps the trailing zero, which a plain string literal would lose. The
    // same is done for the other terminated fields below.
    Parsed parsed = parse(clipboard.get(), 0x10000001, deflated(field(std::string("a\r\nb\0", 5))));
    EXPECT_EQ(parsed.result, kYResultOK);
    EXPECT_TRUE(parsed.aligned);
    for (const char* type :
         {HVClipboard::kUTF8TextType, HVClipboard::kExternalUTF16TextType, HVClipboard::kUTF16TextType})
        EXPECT_TRUE(clipboard->dataForType(type)) << type;
    // CR LF has become LF and the terminator is gone.
    EXPECT_STREQ(clipboard->text()->UTF8String(), "a\nb");

    // Every format, in the order text, RTF, HTML, DIB; the HTML keeps its terminator.
    auto all = YMake<RFBClipboard>();
    Bytes payload = deflated(concat({field(std::string("x\0", 2)), field(std::string("{r}\r\n\0", 6)),
                                     field(std::string("<p>\0", 4)), field(std::string(44, '\0'))}));
    parsed = parse(all.get(), 0x1000000F, payload);
    EXPECT_EQ(parsed.result, kYResultOK);
    EXPECT_TRUE(parsed.aligned);
    EXPECT_STREQ(all->text()->UTF8String(), "x");
    EXPECT_STREQ(all->rtf()->UTF8String(), "{r}\n");
    EXPECT_EQ(bytesOf(all->html().get()), (Bytes{'<', 'p', '>', 0}));
    // A received DIB makes a PNG available as well.
    EXPECT_TRUE(all->hasDIB() && all->hasPNG());

    // Only the file list: nothing read, nothing stored, the payload still consumed.
    auto files = YMake<RFBClipboard>();
    parsed = parse(files.get(), 0x10000010, deflated(field("ignored")));
    EXPECT_EQ(parsed.result, kYResultOK);
    EXPECT_TRUE(parsed.aligned);
    // The file list bit has no field to parse here, yet the compressed bytes must still be taken
    // off the stream.
    EXPECT_TRUE(files->isEmpty());

    // A text field that is not UTF-8 stores nothing; the next field is still read.
    auto bad = YMake<RFBClipboard>();
    // 0xC3 opens a two-byte UTF-8 sequence that "(" cannot continue. The result stays OK because
    // the field was read in full; only its content was unusable.
    parsed = parse(bad.get(), 0x10000003, deflated(concat({field("\xC3(\0"), field(std::string("r\0", 2))})));
    EXPECT_EQ(parsed.result, kYResultOK);
    EXPECT_FALSE(bad->hasText());
    EXPECT_STREQ(bad->rtf()->UTF8String(), "r");

    // An empty field is an empty text.
    auto empty = YMake<RFBClipboard>();
    EXPECT_EQ(parse(empty.get(), 0x10000001, deflated(field(""))).result, kYResultOK);
    EXPECT_STREQ(empty->text()->UTF8String(), "");
}

TEST(RFBClipboardTest, LineEndsSurviveRoundTrips)
{
    auto clipboard = YMake<RFBClipboard>();
    clipboard->setServerCaps(0x1000001, 0, 0, 0, 0);
    // Mixes CR LF, lone LF and a lone CR. The part "\r\n\n\r" goes out as "\r\n\r\n\r" and comes
    // back as "\n\n\r": the lone CR is untouched in both directions.
    clipboard->setText(S("one\r\ntwo\nthree\r\n\n\rfour\n").get());
    for (int round = 0; round < 10; ++round) {
        uint32_t flags = 0;
        YSmartPtr<YData> data;
        ASSERT_EQ(clipboard->providePayload(&flags, &data), kYResultOK);
        auto received = YMake<RFBClipboard>();
        Parsed parsed = parse(received.get(), flags, bytesOf(data.get()));
        ASSERT_EQ(parsed.result, kYResultOK);
        EXPECT_TRUE(parsed.aligned);
        EXPECT_STREQ(received->text()->UTF8String(), "one\ntwo\nthree\n\n\rfour\n") << "round " << round;
        // Feeds the result into the next round. The first round turns CR LF into LF; from then on
        // the text must not change, so a CR added or lost per trip would show up.
        clipboard->setText(received->text().get());
    }
}

TEST(RFBClipboardTest, HostilePayloadsFailCleanlyAndStayAligned)
{
    // A field announcing 4 GiB with a few bytes behind it: the payload ends inside it.
    auto clipboard = YMake<RFBClipboard>();
    Parsed parsed =
        parse(clipboard.get(), 0x10000001, deflated(concat({{0xFF, 0xFF, 0xFF, 0xFF}, Bytes(100, 'a')})));
    EXPECT_LT(parsed.result, 0);
    EXPECT_TRUE(parsed.aligned);
    // A field cut short stores nothing, not even the 100 bytes that did arrive.
    EXPECT_TRUE(clipboard->isEmpty());

    // A bomb: a 64 MiB text field compresses to little; it is dropped and the RTF after it read.
    Bytes bomb = concat({field(std::string(64u << 20, 'z')), field(std::string("kept\0", 5))});
    auto bombed = YMake<RFBClipboard>();
    parsed = parse(bombed.get(), 0x10000003, deflated(bomb, 9));
    // 64 MiB is over the 16 MiB limit for one field but under the 256 MiB limit for the payload,
    // so the oversized text is skipped without an error.
    EXPECT_EQ(parsed.result, kYResultOK);
    EXPECT_TRUE(parsed.aligned);
    EXPECT_FALSE(bombed->hasText());
    EXPECT_STREQ(bombed->rtf()->UTF8String(), "kept");

    // Ends inside the second field: the first stays.
    Bytes noise = halvane::test::patternBytes(5000);
    Bytes whole =
        deflated(concat({field(std::string("first\0", 6)), field(std::string(noise.begin(), noise.end()))}));
    auto cut = YMake<RFBClipboard>();
    // The noise makes the second field by far the larger one, so that a cut at half the compressed
    // size falls inside it, after the text.
    parsed = parse(cut.get(), 0x10000003, Bytes(whole.begin(), whole.begin() + long(whole.size() / 2)));
    EXPECT_LT(parsed.result, 0);
    EXPECT_TRUE(parsed.aligned);
    EXPECT_STREQ(cut->text()->UTF8String(), "first");
    EXPECT_FALSE(cut->hasRTF());

    // Corrupt compressed bytes and an empty payload.
    auto corrupt = YMake<RFBClipboard>();
    // 78 9C is a valid zlib header. The next byte, FF, has its two block type bits set to 3, a
    // reserved type, so inflating fails at the first block.
    parsed = parse(corrupt.get(), 0x10000001, Bytes{0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0x00, 0x11});
    EXPECT_EQ(parsed.result, kYResultZLibError);
    EXPECT_TRUE(parsed.aligned);
    // With no bytes at all there is not even a length to read, so the announced text field counts
    // as missing.
    parsed = parse(corrupt.get(), 0x10000001, Bytes{});
    EXPECT_LT(parsed.result, 0);
    EXPECT_TRUE(parsed.aligned);

    // Bytes after a finished stream are consumed too.
    Bytes trailing = concat({deflated(field(std::string("t\0", 2)), 6, Z_FINISH), Bytes(30000, 0x55)});
    auto extra = YMake<RFBClipboard>();
    parsed = parse(extra.get(), 0x10000001, trailing);
    EXPECT_EQ(parsed.result, kYResultOK);
    // The zlib stream ends long before the payload does; the 30000 bytes behind it must still be
    // skipped to reach the marker.
    EXPECT_TRUE(parsed.aligned);

    // A stream shorter than the announced payload reports the stream's end.
    auto shortStream = YMake<RFBClipboard>();
    Bytes payload = deflated(field(std::string("t\0", 2)));
    auto input = YDataInputStream::inputStreamWithData(D(payload).get());
    input->setTimeout(1);
    // The field itself is complete, but 10 announced bytes never come, and that alone must make
    // the call fail.
    EXPECT_LT(shortStream->setFromProvidePayload(0x10000001, input.get(), uint32_t(payload.size() + 10)), 0);
}

TEST(RFBClipboardTest, SingleAndRichTypes)
{
    auto clipboard = YMake<RFBClipboard>();
    clipboard->setText(S("old").get());
    clipboard->setSingleType(S("public.png").get(), D({1, 2}));
    // The old text is gone: a single type replaces the whole content, whereas setRichTypes only
    // lists identifiers.
    ASSERT_EQ(clipboard->types()->count(), 1u);
    EXPECT_EQ(bytesOf(clipboard->png().get()), (Bytes{1, 2}));

    auto rich = YMake<RFBClipboard>();
    EXPECT_EQ(
        rich->setRichTypes(YArray::arrayWithObjects({S("public.html").get(), S("public.png").get()}).get()),
        kYResultOK);
    ASSERT_EQ(rich->types()->count(), 1u);
    EXPECT_STREQ(rich->types()->stringAtIndex(0)->UTF8String(), "public.png");
    EXPECT_TRUE(rich->isPromiseOnly());
    // HTML is not among the types taken from a rich clipboard, so nothing could be listed and the
    // call reports failure.
    EXPECT_EQ(rich->setRichTypes(YArray::arrayWithObject(S("public.html").get()).get()), kYResultFail);

    auto five = YMake<RFBClipboard>();
    five->setRichTypes(
        YArray::arrayWithObjects({S("public.rtf").get(), S("public.tiff").get(), S("x.y").get(),
                                  S("public.jpeg").get(), S("public.utf8-plain-text").get(),
                                  S("public.utf16-plain-text").get()})
            .get());
    // Of the six offered types, "x.y" and the UTF-16 text are left out; RTF, TIFF, JPEG and UTF-8
    // text remain.
    EXPECT_EQ(five->types()->count(), 4u);
}

} // namespace
