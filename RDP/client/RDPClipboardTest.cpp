/*
 * Checks a clipboard's conversions between RDP format numbers and typed contents, in both
 * directions. A server's format list gives promised types and a preferred format; setServerData()
 * then reads the bytes by that format, so the tests choose one first, save for a case that leaves
 * it unset. The other way, announcedFormats() lists the numbers to offer and dataForFormat() makes
 * the bytes. Helpers build format lists and DIBs field by field, and several tests store a text
 * first to see that refused input leaves it in place.
 */
#include "RDP/client/RDPClipboard.h"

#include "Engine/Clipboard/HVClipboardTestSupport.h"
#include "Tests/Support/ExternalCommand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using clipboard_test::Bytes;
using clipboard_test::bytesOf;
using clipboard_test::S;
using clipboard_test::typesOf;

namespace {

constexpr const char* kRDPClipboardTestUTF8 = "public.utf8-plain-text";
constexpr const char* kRDPClipboardTestExternal = "public.utf16-external-plain-text";
constexpr const char* kRDPClipboardTestUTF16 = "public.utf16-plain-text";

// A format-list event over the numbers (the event borrows them for the call).
RDP_CB_FORMAT_LIST_EVENT rdpClipboardTestList(std::vector<uint32_t>& formats)
{
    // Value-initialised, so the fields not set below, such as the raw list, are null and zero.
    RDP_CB_FORMAT_LIST_EVENT event{};
    event.event.eventClass = RDP_EVENT_CLASS_CLIPRDR;
    event.event.eventType = 2;
    event.formats = formats.data();
    event.num_formats = uint16_t(formats.size());
    return event;
}

// Little-endian, as DIB fields are: 40 becomes 28 00 00 00. The buffer must already reach at + 4
// bytes, since nothing is appended.
void rdpClipboardTestPut32(Bytes& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

// A bottom-up DIB: the info header of the given size, then `extra` bytes (palette or masks), then
// the pixel bytes.
Bytes rdpClipboardTestDIB(uint32_t headerBytes, int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                          uint32_t colorsUsed, const Bytes& extra, const Bytes& pixels)
{
    // Zero-filled to the stated header size, so fields not written here stay 0, also those a
    // 124-byte header has past the first 40. The size must be at least 36 for the write at offset
    // 32.
    Bytes dib(headerBytes, 0);
    rdpClipboardTestPut32(dib, 0, headerBytes);
    rdpClipboardTestPut32(dib, 4, uint32_t(width));
    rdpClipboardTestPut32(dib, 8, uint32_t(height));
    // The plane count, which is 1 in a DIB; the bits per pixel follow at offset 14 as 16 bits.
    dib[12] = 1;
    dib[14] = uint8_t(bits);
    dib[15] = uint8_t(bits >> 8);
    rdpClipboardTestPut32(dib, 16, compression);
    rdpClipboardTestPut32(dib, 20, uint32_t(pixels.size()));
    // 0 colours used means the full palette for the depth, 256 entries at 8 bits.
    rdpClipboardTestPut32(dib, 32, colorsUsed);
    dib.insert(dib.end(), extra.begin(), extra.end());
    dib.insert(dib.end(), pixels.begin(), pixels.end());
    return dib;
}

uint32_t rdpClipboardTestLE32(const Bytes& b, size_t at)
{
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more shifted by
    // 24 would not fit.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

YResult rdpClipboardTestServerData(RDPClipboard& clipboard, const Bytes& bytes)
{
    return clipboard.setServerData(bytes.data(), bytes.size());
}

} // namespace

TEST(RDPClipboardTest, ServerFormatListsGivePromisesAndThePreferredFormat)
{
    const std::vector<std::string> text{kRDPClipboardTestUTF8, kRDPClipboardTestExternal, kRDPClipboardTestUTF16};
    struct Case {
        std::vector<uint32_t> formats;
        // In these cases the first known number is preferred, except that 13 wins over an earlier
        // 1. With no known number it is 0 and hasPreferredFormat() is false.
        uint32_t preferred;
        bool hasPreferred;
        // One number can promise several types: a text format gives three, 8 gives the DIB and a
        // PNG. Types are not repeated, so 1 and 13 together still give three.
        std::vector<std::string> types;
    } cases[] = {
        {{0xD010, 13, 8}, 0xD010, true,
         {"public.html", kRDPClipboardTestUTF8, kRDPClipboardTestExternal, kRDPClipboardTestUTF16,
          "com.microsoft.dib", "public.png"}},
        {{1, 13}, 13, true, text},
        {{0xC0B1, 0xD013, 8}, 0xC0B1, true, {"public.rtf", "com.compuserve.gif", "com.microsoft.dib", "public.png"}},
        {{8, 0}, 8, true, {"com.microsoft.dib", "public.png"}},
        {{0xC004, 49999}, 0, false, {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.formats));
        RDPClipboard clipboard;
        RDP_CB_FORMAT_LIST_EVENT event = rdpClipboardTestList(c.formats);
        EXPECT_EQ(clipboard.setServerFormats(&event), 0);
        EXPECT_EQ(typesOf(clipboard), c.types);
        EXPECT_EQ(clipboard.hasPreferredFormat(), c.hasPreferred);
        EXPECT_EQ(clipboard.preferredFormat(), c.preferred);
        // Promised types carry no data until the server's bytes arrive; a clipboard without types
        // need not count as promise-only.
        EXPECT_TRUE(clipboard.isPromiseOnly() || c.types.empty());
    }
}

TEST(RDPClipboardTest, FormatPromisesAndTheDerivedPreferredFormat)
{
    RDPClipboard dib;
    EXPECT_EQ(dib.setFormatPromise(8), 0);
    EXPECT_EQ(typesOf(dib), (std::vector<std::string>{"com.microsoft.dib", "public.png"}));
    EXPECT_EQ(dib.preferredFormat(), 8u);

    // A refused number returns -1 and changes nothing: the text stays with its three types and no
    // preferred format is set.
    for (uint32_t refused : {0u, 2u, 0xD014u}) {
        RDPClipboard clipboard;
        clipboard.setText(S("kept").get());
        EXPECT_EQ(clipboard.setFormatPromise(refused), -1) << refused;
        EXPECT_FALSE(clipboard.hasPreferredFormat());
        EXPECT_EQ(typesOf(clipboard).size(), 3u);
    }

    // With no preferred format set, it is derived from the type stored first.
    struct Derived {
        const char* firstType;
        uint32_t preferred;
    } derived[] = {{"public.utf16-plain-text", 13}, {"public.html", 0xD010}, {"public.png", 0xD011},
                   {"public.jpeg", 0xD012}, {"com.microsoft.bmp", 0}, {"public.rtf", 0}};
    for (const Derived& d : derived) {
        RDPClipboard clipboard;
        clipboard.setDataForType(d.firstType, nullptr);
        // Text is added second on purpose. For BMP and RTF the result is still 0, which shows that
        // a later type is not considered.
        clipboard.setText(nullptr);
        EXPECT_EQ(clipboard.preferredFormat(), d.preferred) << d.firstType;
    }
    RDPClipboard empty;
    EXPECT_EQ(empty.preferredFormat(), 0u);
}

TEST(RDPClipboardTest, AnnouncedFormatsFollowTheFixedOrder)
{
    RDPClipboard clipboard;
    // Set in another order than the one expected below, so the result cannot simply follow the
    // insertion order.
    clipboard.setText(S("t").get());
    clipboard.setDataForType("public.rtf", nullptr);
    clipboard.setDataForType("com.compuserve.gif", nullptr);
    clipboard.setDataForType("public.html", nullptr);
    clipboard.setDataForType("com.microsoft.dib", nullptr);
    clipboard.setPNG(clipboard_test::D({1, 2}).get());
    clipboard.setDataForType("public.jpeg", nullptr);
    uint16_t count = 0;
    // Seven kinds of content give six numbers: the GIF is not announced, and text is offered as 13
    // only, not as 1.
    const uint32_t* formats = clipboard.announcedFormats(&count);
    EXPECT_EQ(std::vector<uint32_t>(formats, formats + count),
              (std::vector<uint32_t>{0xD011, 0xD012, 8, 13, 0xD010, 0xC0B1}));

    RDPClipboard pngAndText;
    pngAndText.setText(S("t").get());
    pngAndText.setPNG(clipboard_test::D({1}).get());
    // The text was stored first, yet PNG still leads.
    formats = pngAndText.announcedFormats(&count);
    EXPECT_EQ(std::vector<uint32_t>(formats, formats + count), (std::vector<uint32_t>{0xD011, 13}));
}

TEST(RDPClipboardTest, ServerTextIsStoredUpToItsTerminator)
{
    // Text ends at its first zero unit, or at the end of the data if there is none, and CR LF
    // becomes LF: "a", CR, LF, "b", zero, "x" gives "a\nb". Three bytes cannot be UTF-16 and are
    // refused, as are a lone 0xE9 in format 1 and empty RTF.
    struct Case {
        uint32_t format;
        Bytes bytes;
        YResult result;
        const char* text; // null: the earlier text is kept
    } cases[] = {
        {13, {'a', 0, '\r', 0, '\n', 0, 'b', 0, 0, 0, 'x', 0}, 0, "a\nb"},
        {13, {'h', 0, 'i', 0}, 0, "hi"},
        {13, {'a', 0, 'b'}, -1, nullptr},
        {1, {'a', 'b', '\r', '\n', 'c', 0, 'z', 'z'}, 0, "ab\nc"},
        {1, {'a', 0xE9, 0}, -1, nullptr},
        {0xC0B1, {'{', '\\', 'r', 't', 'f', '\r', '\n', '}'}, 0, nullptr},
        {0xC0B1, {}, -1, nullptr},
        {0xC0B1, {0xFF, 0xFE}, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.bytes.size());
        RDPClipboard clipboard;
        // Stored beforehand so that a refusal can be seen to keep it.
        clipboard.setText(S("before").get());
        clipboard.setPreferredFormat(c.format);
        EXPECT_EQ(rdpClipboardTestServerData(clipboard, c.bytes), c.result);
        // For RTF the text column is unused; the RTF item itself is compared, and a missing one
        // counts as an empty string.
        if (c.format == 0xC0B1) {
            EXPECT_EQ(clipboard.rtf() ? std::string(clipboard.rtf()->UTF8String()) : "",
                      c.result == 0 ? "{\\rtf\n}" : "");
        } else {
            EXPECT_STREQ(clipboard.text()->UTF8String(), c.text ? c.text : "before");
        }
    }
}

TEST(RDPClipboardTest, ServerHTMLAndImagesAreStoredUnderTheirTypes)
{
    // The five header lines take 105 bytes, so StartHTML points at the opening tag and
    // StartFragment, 6 bytes later at 111, just past it.
    const std::string cfhtml = "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000135\r\n"
                               "StartFragment:0000000111\r\nEndFragment:0000000129\r\n"
                               "<html><b>bold</b>text</html>.....";
    RDPClipboard html;
    html.setPreferredFormat(0xD010);
    EXPECT_EQ(rdpClipboardTestServerData(html, Bytes(cfhtml.begin(), cfhtml.end())), 0);
    ASSERT_TRUE(html.html());
    // Looks only for the bold run, so the test does not fix how much around it is stored.
    EXPECT_NE(std::string(static_cast<const char*>(html.html()->bytes()), html.html()->length()).find("<b>bold</b>"),
              std::string::npos);

    RDPClipboard keyless;
    keyless.setText(S("kept").get());
    keyless.setPreferredFormat(0xD010);
    // A version line without the offset keys: there is no range to take, so the data is refused,
    // just as empty data is.
    const std::string noKeys = "Version:0.9\r\n<html></html>";
    EXPECT_EQ(rdpClipboardTestServerData(keyless, Bytes(noKeys.begin(), noKeys.end())), -1);
    EXPECT_EQ(rdpClipboardTestServerData(keyless, {}), -1);
    EXPECT_FALSE(keyless.hasHTML());
    EXPECT_STREQ(keyless.text()->UTF8String(), "kept");

    struct Image {
        uint32_t format;
        const char* type;
    } images[] = {{0xD011, "public.png"}, {0xD012, "public.jpeg"}, {0xD013, "com.compuserve.gif"}};
    for (const Image& image : images) {
        RDPClipboard clipboard;
        // The promise alone is enough to choose the format for setServerData(). The three bytes
        // are no real image and come back unchanged, so they are stored without decoding.
        clipboard.setFormatPromise(image.format);
        EXPECT_EQ(rdpClipboardTestServerData(clipboard, {9, 8, 7}), 0);
        EXPECT_EQ(bytesOf(clipboard.dataForType(image.type).get()), (Bytes{9, 8, 7})) << image.type;
    }

    RDPClipboard unknown;
    // A preferred format that is set but unknown gives -1, whereas with none set the data is
    // ignored with 0 and the clipboard stays empty.
    unknown.setPreferredFormat(0xC004);
    EXPECT_EQ(rdpClipboardTestServerData(unknown, {1}), -1);
    RDPClipboard unset;
    EXPECT_EQ(rdpClipboardTestServerData(unset, {1}), 0);
    EXPECT_TRUE(unset.isEmpty());
}

TEST(RDPClipboardTest, DIBsGetAFileHeaderWhosePixelOffsetFitsTheirLayout)
{
    const Bytes pixels24(16, 0x11); // 2 x 2, rows of 8 bytes
    // Three little-endian masks, 0xF800, 0x07E0 and 0x001F, for 5, 6 and 5 bits of red, green and
    // blue.
    const Bytes masks{0, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};
    struct Case {
        const char* name;
        Bytes dib;
        // File header 14 + info header + masks + 4 bytes per palette entry. 14 + 40 gives 54; 2
        // colours add 8 for 62; 3 colours or the three masks add 12 for 66. The 124-byte header
        // has its masks inside, so it gives 138. 300 entries are refused although their bytes are
        // there.
        int64_t offset; // -1: refused
    } cases[] = {
        {"24-bit", rdpClipboardTestDIB(40, 2, 2, 24, 0, 0, {}, pixels24), 54},
        {"8-bit, full palette", rdpClipboardTestDIB(40, 4, 1, 8, 0, 0, Bytes(1024, 0), Bytes(4, 1)), 54 + 1024},
        {"8-bit, 2 colours", rdpClipboardTestDIB(40, 4, 1, 8, 0, 2, Bytes(8, 0), Bytes(4, 1)), 62},
        {"24-bit with a palette", rdpClipboardTestDIB(40, 2, 2, 24, 0, 3, Bytes(12, 0), pixels24), 66},
        {"16-bit bit fields", rdpClipboardTestDIB(40, 2, 1, 16, 3, 0, masks, Bytes(4, 0)), 66},
        {"V5 header", rdpClipboardTestDIB(124, 2, 2, 32, 3, 0, {}, Bytes(16, 0)), 138},
        {"under 40 bytes", Bytes(39, 0), -1},
        {"300 palette entries", rdpClipboardTestDIB(40, 1, 1, 24, 0, 300, Bytes(1200, 0), Bytes(4, 0)), -1},
        {"palette past the end", rdpClipboardTestDIB(40, 4, 1, 8, 0, 0, Bytes(100, 0), {}), -1},
        {"header past the end", rdpClipboardTestDIB(40, 1, 1, 24, 0, 0, {}, Bytes(4, 0)), -1},
    };
    // The helper writes the true header size, so the wrong one is put in afterwards: 200 in a DIB
    // of 44 bytes. The index names the last case and must move if the table grows.
    rdpClipboardTestPut32(cases[9].dib, 0, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RDPClipboard clipboard;
        clipboard.setText(S("kept").get());
        clipboard.setPreferredFormat(8);
        EXPECT_EQ(rdpClipboardTestServerData(clipboard, c.dib), c.offset < 0 ? -1 : 0);
        const Bytes bmp = bytesOf(clipboard.bmp().get());
        if (c.offset < 0) {
            EXPECT_TRUE(bmp.empty());
            EXPECT_STREQ(clipboard.text()->UTF8String(), "kept");
            // Nothing was stored, so there is no file header to examine.
            continue;
        }
        // ASSERT, since the checks below index into the result.
        ASSERT_EQ(bmp.size(), c.dib.size() + 14);
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        // The size field at offset 2 counts the whole file, header included; the reserved fields
        // at 6 are zero and the pixel offset is at 10.
        EXPECT_EQ(rdpClipboardTestLE32(bmp, 2), bmp.size());
        EXPECT_EQ(rdpClipboardTestLE32(bmp, 6), 0u);
        EXPECT_EQ(rdpClipboardTestLE32(bmp, 10), uint32_t(c.offset));
        // The DIB follows its new header byte for byte.
        EXPECT_TRUE(std::equal(c.dib.begin(), c.dib.end(), bmp.begin() + 14));
    }
}

TEST(RDPClipboardTest, TheBMPOfA24BitDIBOpensInPillowWithItsPixels)
{
    // 3 x 2, bottom-up rows padded to 12 bytes; blue, green, red per pixel.
    const Bytes pixels{
        0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0, 0, 0, // bottom row: red, green, blue
        0x10, 0x20, 0x30, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0, 0, 0, // top row
    };
    RDPClipboard clipboard;
    clipboard.setPreferredFormat(8);
    ASSERT_EQ(rdpClipboardTestServerData(clipboard, rdpClipboardTestDIB(40, 3, 2, 24, 0, 0, {}, pixels)), 0);
    // A separate decoder reads the file, so a wrong pixel offset or row order would show up as
    // wrong colours.
    const std::string seen = halvane::test::runPython(
        "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert(\"RGB\")\n"
        "print(im.size, list(im.getdata()))\n",
        bytesOf(clipboard.bmp().get()));
    // The top row comes first here though it is stored last, and the bytes 10 20 30 in blue,
    // green, red order read as (48, 32, 16).
    EXPECT_EQ(halvane::test::trimmed(seen),
              "(3, 2) [(48, 32, 16), (255, 255, 255), (0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)]");
}

TEST(RDPClipboardTest, ContentsToDataForEachFormat)
{
    RDPClipboard clipboard;
    // LF goes out as CR LF and the text ends with two zero units: six units, 12 bytes.
    clipboard.setText(S("x\ny").get());
    EXPECT_EQ(bytesOf(clipboard.dataForFormat(13).get()),
              (Bytes{'x', 0, '\r', 0, '\n', 0, 'y', 0, 0, 0, 0, 0}));
    EXPECT_EQ(bytesOf(clipboard.dataForFormat(1).get()).size(), 12u);
    clipboard.setRTF(S("{\\rtf1}").get());
    // Unlike text, RTF is given without a terminator.
    EXPECT_EQ(bytesOf(clipboard.dataForFormat(0xC0B1).get()), (Bytes{'{', '\\', 'r', 't', 'f', '1', '}'}));
    clipboard.setHTML(clipboard_test::D({'<', 'p', '>'}).get());
    EXPECT_EQ(bytesOf(clipboard.dataForFormat(0xD010).get()), (Bytes{'<', 'p', '>'}));
    clipboard.setJPEG(clipboard_test::D({0xFF, 0xD8}).get());
    EXPECT_EQ(bytesOf(clipboard.dataForFormat(0xD012).get()), (Bytes{0xFF, 0xD8}));
    clipboard.setGIF(clipboard_test::D({'G'}).get());
    // A GIF is taken from the server but not given to it, in line with the announced formats.
    EXPECT_FALSE(clipboard.dataForFormat(0xD013));
    EXPECT_FALSE(clipboard.dataForFormat(0));
    EXPECT_FALSE(clipboard.dataForFormat(0xC004));

    // The DIB given is the BMP item without its file header; a DIB item alone gives none.
    EXPECT_FALSE(clipboard.dataForFormat(8));
    clipboard.setDataForType("com.microsoft.dib", clipboard_test::D(Bytes(60, 1)).get());
    EXPECT_FALSE(clipboard.dataForFormat(8));
    // 14 bytes are only the file header, which leaves no DIB to give; two more bytes below come
    // back as exactly those two.
    clipboard.setBMP(clipboard_test::D(Bytes(14, 0)).get());
    EXPECT_FALSE(clipboard.dataForFormat(8));
    Bytes bmp(14, 0);
    bmp.push_back(5);
    bmp.push_back(6);
    clipboard.setBMP(clipboard_test::D(bmp).get());
    EXPECT_EQ(bytesOf(clipboard.dataForFormat(8).get()), (Bytes{5, 6}));

    RDPClipboard empty;
    EXPECT_FALSE(empty.dataForFormat(13));
}
