/*
 * Checks the clipboard's conversions on hand-built CF_HTML blocks and bitmaps, taking PIL in a
 * Python process as the second opinion on pixels. Byte vectors and strings are wrapped as YData,
 * passed to the clipboard or straight to the static dibToPNG, and the results are turned back into
 * vectors or hex text for comparison. Tests that need PIL begin with REQUIRE_PIL; the others run
 * without Python. Each test makes the clipboards it needs, so the order of the tests does not
 * matter.
 */
#include "Engine/Clipboard/HVClipboard.h"

#include "RizuDuvadudova/YMutableData.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/Image/YImageDecoder.h"
#include "ZoduDideruz/Image/YImageEncoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using halvane::test::hex;
using halvane::test::runPython;
using halvane::test::trimmed;

// The returned pointer owns the data, so D(x).get() is valid only until the end of the full
// expression; the tests use it directly as a call argument.
YSmartPtr<YData> D(const Bytes& bytes)
{
    return YData::dataWithBytes(bytes.data(), bytes.size());
}

YSmartPtr<YData> D(const std::string& text)
{
    return YData::dataWithBytes(text.data(), text.size());
}

Bytes bytesOf(const YData* data)
{
    // Null becomes an empty vector, so a missing result fails a comparison instead of crashing the
    // test.
    if (!data) return {};
    const auto* p = static_cast<const uint8_t*>(data->bytes());
    return Bytes(p, p + data->length());
}

// Writes the low byte first; the vector must already reach at + size. A 2-byte 24 becomes 18 00.
void putLE(Bytes& b, size_t at, uint32_t v, int size)
{
    for (int i = 0; i < size; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A DIB header with the given fields, followed by the pixel bytes.
Bytes dib(int32_t width, int32_t height, uint16_t bits, uint32_t compression, const Bytes& body)
{
    // Fields not set below stay 0. The body is appended unchecked, which lets the tests build
    // blocks that are too short for their header.
    Bytes b(40, 0);
    putLE(b, 0, 40, 4);
    putLE(b, 4, uint32_t(width), 4);
    putLE(b, 8, uint32_t(height), 4);
    putLE(b, 12, 1, 2);
    putLE(b, 14, bits, 2);
    putLE(b, 16, compression, 4);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// PIL's view of a PNG: "mode WxH" and the hex of its RGBA pixels, top row first.
const char kPythonPixels[] = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
print(im.format, im.size[0], im.size[1])
print(im.convert("RGBA").tobytes().hex())
)";

bool havePIL()
{
    // A static local, so Python is started for this question once per process.
    static const bool found = trimmed(runPython("import PIL\nprint(1)", {})) == "1";
    return found;
}

// PIL is the independent image coder; missing, the test skips (and fails under CI).
#define REQUIRE_PIL()                                                                                        \
    do {                                                                                                     \
        HALVANE_REQUIRE_TOOL("python3");                                                                     \
        HALVANE_REQUIRE(havePIL(), "python3-pil missing");                                                   \
    } while (0)

std::string pilPixels(const YData* png)
{
    return trimmed(runPython(kPythonPixels, bytesOf(png)));
}

// Ten-digit padding keeps the header at 105 bytes for any non-negative offsets, so a test can
// measure it with zeros first and then fill in the real ones.
std::string cfhtml(const std::string& body, int startHTML, int endHTML)
{
    char header[256];
    std::snprintf(header, sizeof(header),
                  "Version:0.9\r\nStartHTML:%010d\r\nEndHTML:%010d\r\nStartFragment:0000000000\r\n"
                  "EndFragment:0000000000\r\n",
                  startHTML, endHTML);
    return header + body;
}

TEST(HVClipboardConversionsTest, CFHTMLStoresTheDocumentPart)
{
    std::string probe = cfhtml("", 0, 0);
    ASSERT_LE(probe.size(), 105u);
    // Puts the document at byte 105 exactly. Its markup takes 18 bytes, so an end of 200 cuts
    // through the run of z after 77 of them and shows that the end offset is obeyed.
    std::string body =
        std::string(105 - probe.size(), ' ') + "<html>\r\n<b>x</b>\r\n" + std::string(200, 'z');
    std::string block = cfhtml(body, 105, 200);
    ASSERT_NE(block.find("StartHTML:0000000105"), std::string::npos);
    auto clipboard = YMake<HVClipboard>();
    ASSERT_EQ(clipboard->setCFHTML(D(block).get()), kYResultOK);

    std::string html = block.substr(105, 95);
    // Removes only the CR of each pair, which is what setCFHTML should leave. The loop ends
    // because each pass uses up one pair.
    for (size_t at; (at = html.find("\r\n")) != std::string::npos;)
        html.erase(at, 1);
    Bytes expected = {0xEF, 0xBB, 0xBF};
    expected.insert(expected.end(), html.begin(), html.end());
    EXPECT_EQ(bytesOf(clipboard->html().get()), expected);
}

TEST(HVClipboardConversionsTest, CFHTMLThatDoesNotParseChangesNothing)
{
    // Only its size is used: the 9-byte body starts at size - 9 = 105, which gives the offsets of
    // the two-byte body in the "HTML not UTF-8" case.
    std::string good = cfhtml("<p>hi</p>", 0, 0);
    std::string withoutFragment = "Version:0.9\r\nStartHTML:0000000000\r\nEndHTML:0000000005\r\n<p>";
    struct Case {
        const char* what;
        std::string block;
    };
    // Each block breaks one rule. The block with end 110 before start 120 is 123 bytes long, so
    // both offsets lie inside it and only their order is wrong. In "value not UTF-8" the literal
    // is split because "\xFF1" would be read as one longer escape. The huge offsets are both
    // capped at 2^40, so the end lies past the data.
    const Case cases[] = {
        {"no StartFragment", withoutFragment},
        {"no EndHTML", "StartHTML:1\r\nStartFragment:1\r\n"},
        {"end past the data", cfhtml("<p>", 10, 100000)},
        {"end before start", cfhtml("<p>hello there</p>", 120, 110)},
        {"value not UTF-8", "StartHTML:\xFF"
                            "1\r\nEndHTML:2\r\nStartFragment:0\r\n"},
        {"HTML not UTF-8", cfhtml("\xC3(", int(good.size() - 9), int(good.size() - 7))},
        {"huge offsets",
         "StartHTML:99999999999999999999999\r\nEndHTML:999999999999999999999999\r\nStartFragment:"},
    };
    for (const Case& c : cases) {
        auto clipboard = YMake<HVClipboard>();
        // Text set beforehand shows that a failed import does not clear what the clipboard held.
        clipboard->setText(YString::stringWithUTF8String("kept").get());
        EXPECT_EQ(clipboard->setCFHTML(D(c.block).get()), kYResultFail) << c.what;
        EXPECT_FALSE(clipboard->hasHTML()) << c.what;
        EXPECT_STREQ(clipboard->text()->UTF8String(), "kept");
    }
    // A value without digits counts as 0; an empty document is still a document.
    auto clipboard = YMake<HVClipboard>();
    EXPECT_EQ(clipboard->setCFHTML(D(std::string("StartHTML:x\r\nEndHTML:\r\nStartFragment:")).get()),
              kYResultOK);
    EXPECT_EQ(bytesOf(clipboard->html().get()), (Bytes{0xEF, 0xBB, 0xBF}));
}

TEST(HVClipboardConversionsTest, DIBRowsAreBottomUpAndPadded)
{
    REQUIRE_PIL();
    // 2 x 2, 24 bits: rows of 6 pixel bytes and 2 padding bytes; the first row is the bottom one.
    Bytes body = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xEE, 0xEE,  // bottom: red, green
                  0xFF, 0x00, 0x00, 0x10, 0x20, 0x30, 0xEE, 0xEE}; // top: blue, (30,20,10)
    YSmartPtr<YData> png = HVClipboard::dibToPNG(D(dib(2, 2, 24, 0, body)).get());
    ASSERT_TRUE(png);
    // PIL lists the top row first, so the second row of the body comes out first, and bytes 10 20
    // 30 read as 302010 in RGB order. A wrong row stride would let the EE padding show up as
    // colour.
    EXPECT_EQ(pilPixels(png.get()), "PNG 2 2\n0000ffff302010ffff0000ff00ff00ff");

    // 32 bits with fourth bytes 0: fully transparent.
    Bytes clear(2 * 2 * 4, 0x80);
    for (size_t i = 3; i < clear.size(); i += 4)
        clear[i] = 0;
    png = HVClipboard::dibToPNG(D(dib(2, 2, 32, 0, clear)).get());
    ASSERT_TRUE(png);
    std::string pixels = pilPixels(png.get());
    ASSERT_EQ(pixels.substr(0, 8), "PNG 2 2\n");
    // The first line takes 8 characters and each pixel 8 hex digits, so the alpha digits start at
    // 8 + 6 = 14 and repeat every 8.
    for (size_t i = 8 + 6; i < pixels.size(); i += 8)
        EXPECT_EQ(pixels.substr(i, 2), "00") << pixels;
}

TEST(HVClipboardConversionsTest, BitfieldDIBsConvertByTheirMasks)
{
    REQUIRE_PIL();
    // The masks stand between the header and the pixels, so they are passed to dib() as the first
    // 12 bytes of the body.
    auto withMasks = [](int32_t w, int32_t h, uint16_t bits, uint32_t r, uint32_t g, uint32_t b,
                        Bytes pixels) {
        Bytes masks(12);
        putLE(masks, 0, r, 4);
        putLE(masks, 4, g, 4);
        putLE(masks, 8, b, 4);
        masks.insert(masks.end(), pixels.begin(), pixels.end());
        return dib(w, h, bits, 3, masks);
    };
    // 5-6-5: white, pure red; 5-5-5: pure green, black (each row padded to 4 bytes).
    YSmartPtr<YData> png565 =
        HVClipboard::dibToPNG(D(withMasks(2, 1, 16, 0xF800, 0x07E0, 0x001F, {0xFF, 0xFF, 0x00, 0xF8})).get());
    ASSERT_TRUE(png565);
    EXPECT_EQ(pilPixels(png565.get()), "PNG 2 1\nffffffffff0000ff");
    YSmartPtr<YData> png555 = HVClipboard::dibToPNG(
        D(withMasks(1, 2, 16, 0x7C00, 0x03E0, 0x001F, {0, 0, 0, 0, 0xE0, 0x03, 0, 0})).get());
    ASSERT_TRUE(png555);
    // The first stored row, black, is the bottom one. The second holds 0x03E0, whose green value
    // 31 scales to 255.
    EXPECT_EQ(pilPixels(png555.get()), "PNG 1 2\n00ff00ff000000ff");
    // 32 bits: each channel its mask's bits, opaque.
    YSmartPtr<YData> png32 = HVClipboard::dibToPNG(
        D(withMasks(1, 1, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, {0x33, 0x22, 0x11, 0x00})).get());
    ASSERT_TRUE(png32);
    EXPECT_EQ(pilPixels(png32.get()), "PNG 1 1\n112233ff");
    // One fault each, with enough pixel bytes: a zero mask, a bit count other than 16 or 32, and a
    // mask above the 16 bits of a pixel.
    EXPECT_FALSE(HVClipboard::dibToPNG(D(withMasks(1, 1, 32, 0, 0xFF00, 0xFF, {1, 2, 3, 4})).get()));
    EXPECT_FALSE(HVClipboard::dibToPNG(D(withMasks(1, 1, 24, 0xFF0000, 0xFF00, 0xFF, {1, 2, 3, 4})).get()));
    EXPECT_FALSE(HVClipboard::dibToPNG(D(withMasks(1, 1, 16, 0x1F0000, 0x7E0, 0x1F, {1, 2, 3, 4})).get()));
}

TEST(HVClipboardConversionsTest, UnsoundDIBsGiveNone)
{
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Most blocks are sound but for the named fault, so that the intended check refuses them. The
    // side of 16385 comes with all its pixel bytes, which leaves only the limit to fail. "Rows
    // cut" has 15 of the 16 bytes that two padded rows need, and "masks cut" has 8 of 12 mask
    // bytes. The huge bit count would need 134215680 bytes a row.
    const Case cases[] = {
        {"header cut", Bytes(39, 0)},
        {"zero width", dib(0, 1, 24, 0, Bytes(4))},
        {"negative height", dib(1, -1, 24, 0, Bytes(4))},
        {"huge sides", dib(0x7FFFFFFF, 0x7FFFFFFF, 32, 0, Bytes(16))},
        {"side above the limit", dib(16385, 1, 32, 0, Bytes(16385 * 4))},
        {"rows cut", dib(2, 2, 24, 0, Bytes(15))},
        {"8 bits", dib(1, 1, 8, 0, Bytes(4))},
        {"run-length", dib(1, 1, 24, 1, Bytes(4))},
        {"JPEG body", dib(1, 1, 24, 4, Bytes(4))},
        {"masks cut", dib(1, 1, 16, 3, Bytes(8))},
        {"huge bit count", dib(16384, 16384, 65535, 0, Bytes(64))},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(HVClipboard::dibToPNG(D(c.bytes).get())) << c.what;

    auto clipboard = YMake<HVClipboard>();
    Bytes eightBit = dib(1, 1, 8, 0, Bytes(4));
    // A block that cannot be converted is still kept byte for byte. The PNG type is then present
    // without data, so hasPNG() is true while png() gives null.
    EXPECT_EQ(clipboard->setDIB(D(eightBit).get()), kYResultOK);
    EXPECT_EQ(bytesOf(clipboard->dataForType(HVClipboard::kDIBType).get()), eightBit);
    EXPECT_TRUE(clipboard->hasPNG());
    EXPECT_FALSE(clipboard->png());
    clipboard->setDIB(nullptr);
    EXPECT_TRUE(clipboard->isPromiseOnly());
}

TEST(HVClipboardConversionsTest, PILBitmapsBecomeTheSamePNG)
{
    REQUIRE_PIL();
    // PIL writes BMP files; a DIB is the file without its 14-byte file header.
    const char script[] = R"(
import io, random
from PIL import Image
random.seed(7)
im = Image.new("RGB", (5, 3))
im.putdata([(random.randrange(256), random.randrange(256), random.randrange(256)) for i in range(15)])
out = io.BytesIO(); im.save(out, "BMP")
print(out.getvalue()[14:].hex())
print(im.convert("RGBA").tobytes().hex())
)";
    std::string output = trimmed(runPython(script, {}));
    size_t newline = output.find('\n');
    ASSERT_NE(newline, std::string::npos) << output;
    // The first output line is the DIB, the second the expected RGBA pixels. At 5 pixels a row has
    // 15 bytes and 1 of padding, so the stride is tested too.
    YSmartPtr<YData> png = HVClipboard::dibToPNG(D(halvane::test::fromHex(output.substr(0, newline))).get());
    ASSERT_TRUE(png);
    EXPECT_EQ(pilPixels(png.get()), "PNG 5 3\n" + output.substr(newline + 1));
}

TEST(HVClipboardConversionsTest, DIBIsMadeFromPNG)
{
    auto bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    ASSERT_EQ(bitmap->setSize(3, 1), kYResultOK);
    const uint8_t pixels[12] = {255, 0, 0, 255, 0, 255, 0, 255, 1, 2, 3, 255};
    std::memcpy(bitmap->pixelsOfRow(0), pixels, sizeof(pixels));
    auto png = YMutableData::data();
    ASSERT_EQ(YImageEncoder::encodeBitmap(bitmap.get(), png.get(), kYImageTypePNG), kYResultOK);

    auto clipboard = YMake<HVClipboard>();
    clipboard->setPNG(png.get());
    YSmartPtr<YData> made = clipboard->dib();
    ASSERT_TRUE(made);
    Bytes bytes = bytesOf(made.get());
    // 40 header bytes and 3 pixels of 4 bytes.
    ASSERT_EQ(bytes.size(), 52u);
    // In order: header size 40, width 3, height 1, one plane, 32 bits.
    EXPECT_EQ(hex(bytes.data(), 16), "28000000030000000100000001002000");
    EXPECT_EQ(hex(bytes.data() + 40, 12), "0000ffff00ff00ff030201ff"); // B, G, R, A
    ASSERT_EQ(clipboard->types()->count(), 2u);
    EXPECT_TRUE(clipboard->hasDIB());
    YSmartPtr<YData> remade = clipboard->png();
    ASSERT_TRUE(remade);
    // dib() stores its result through setDIB, which encodes the PNG again, so the object set above
    // is no longer the one held.
    EXPECT_NE(remade.get(), png.get());
    EXPECT_EQ(clipboard->dib().get(), made.get()); // held from now on

    auto broken = YMake<HVClipboard>();
    broken->setPNG(D(Bytes{0x89, 'P', 'N', 'G'}).get());
    EXPECT_FALSE(broken->dib());
    // A PNG that cannot be decoded leaves the clipboard with its one type; no DIB is added.
    EXPECT_EQ(broken->types()->count(), 1u);
    EXPECT_FALSE(YMake<HVClipboard>()->dib());
}

} // namespace
