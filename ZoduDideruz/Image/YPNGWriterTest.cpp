#include "ZoduDideruz/Image/YPNGWriter.h"

#include "RizuDuvadudova/YMutableData.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "ZoduDideruz/Image/Platform/Linux/ImageTestTools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace imagetest;
using namespace halvane::test;

namespace {

// PIL's reading of the file: mode, size, then the RGB bytes in hex.
const char* kReadWithPIL = R"(
import sys
from PIL import Image
image = Image.open(sys.argv[1]); image.load()
print(image.format, image.mode, "%dx%d" % image.size, image.tobytes().hex())
)";

struct Picture {
    std::vector<uint8_t> bytes;
    YPNGWriter::Pixels pixels;
    std::vector<uint8_t> rgb; // what the file must hold
};

// Rows of every kind the writer treats apart: a gradient (Sub), rows like the one above (Up), flat
// rows (None) and noise (stored), in runs and alternating, with padding bytes past each row and
// junk in the fourth byte of 32-bit pixels.
Picture picture(YBitmapPixelFormat format, int64_t width, int64_t height)
{
    Picture p;
    const int64_t bpp = YBitmapBytesPerPixel(format);
    p.pixels = {nullptr, width, height, width * bpp + 5, format};
    p.bytes.assign(static_cast<size_t>(p.pixels.bytesPerRow * height), 0xA5);
    const std::vector<uint8_t> grain = patternBytes(static_cast<size_t>(width * height * 4), 3);
    for (int64_t y = 0; y < height; ++y) {
        const int kind = y < 12 ? int(y / 3) : int(y % 4);
        for (int64_t x = 0; x < width; ++x) {
            const uint8_t* g = &grain[static_cast<size_t>((y * width + x) * 4)];
            uint32_t rgba = 0;
            if (kind == 0) rgba = YPixelPackRGBA(uint32_t(x * 7), uint32_t(x * 3 + y), uint32_t(200 - x), 0);
            if (kind == 1) rgba = YPixelPackRGBA(uint32_t(x % 5 * 50), 90, uint32_t(x % 3 * 80), 0);
            if (kind == 2) rgba = YPixelPackRGBA(30, 60, 90, 0);
            if (kind == 3) rgba = YPixelPackRGBA(g[0], g[1], g[2], g[3]);
            uint8_t* out = p.bytes.data() + y * p.pixels.bytesPerRow + x * bpp;
            uint32_t word = format == kYBitmapFormatBGRA32 ? YPixelSwap(rgba) : rgba;
            if (bpp == 4) {
                std::memcpy(out, &word, 4);
            } else {
                const uint16_t half =
                    format == kYBitmapFormatRGB565 ? YPixel32To565(rgba) : YPixel32To555(rgba);
                std::memcpy(out, &half, 2);
                rgba = format == kYBitmapFormatRGB565 ? YPixel565To32(half) : YPixel555To32(half);
            }
            for (int shift : {0, 8, 16})
                p.rgb.push_back(static_cast<uint8_t>(rgba >> shift));
        }
    }
    p.pixels.bytes = p.bytes.data();
    return p;
}

} // namespace

TEST(YPNGWriter, EveryFormatAndRowKindReadsBackWithPILAndPassesPngcheck)
{
    HALVANE_REQUIRE_TOOL("pngcheck");
    struct Case {
        YBitmapPixelFormat format;
        int64_t width, height;
    };
    const Case cases[] = {{kYBitmapFormatBGRA32, 97, 40}, {kYBitmapFormatRGBA32, 64, 33},
                          {kYBitmapFormatRGB565, 31, 24}, {kYBitmapFormatRGB555, 45, 20},
                          {kYBitmapFormatBGRA32, 1, 1},   {kYBitmapFormatRGBA32, 1, 30},
                          {kYBitmapFormatRGB565, 200, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        Picture p = picture(c.format, c.width, c.height);
        YSmartPtr<YMutableData> data = YMutableData::dataWithBytes("keep", 4);
        ASSERT_EQ(YPNGWriter::writeOpaque(p.pixels, data.get()), kYResultOK);
        ASSERT_EQ(std::memcmp(data->bytes(), "keep", 4), 0); // appended
        const auto* file = static_cast<const uint8_t*>(data->bytes()) + 4;
        const std::string path = scratch("writer.png");
        writeFile(path, file, data->length() - 4);
        EXPECT_EQ(run("pngcheck -q '" + path + "'"), 0);
        const std::string read =
            trimmed(runPython(kReadWithPIL, std::vector<uint8_t>(file, file + data->length() - 4)));
        EXPECT_EQ(read, "PNG RGB " + std::to_string(c.width) + "x" + std::to_string(c.height) + " " +
                            hex(p.rgb.data(), p.rgb.size()));
    }
}

TEST(YPNGWriter, RefusesWhatItCannotWriteAndLeavesTheDataAsItWas)
{
    const Picture good = picture(kYBitmapFormatBGRA32, 8, 8);
    auto with = [&](auto change) {
        YPNGWriter::Pixels pixels = good.pixels;
        change(pixels);
        return pixels;
    };
    const YPNGWriter::Pixels bad[] = {
        with([](YPNGWriter::Pixels& p) { p.bytes = nullptr; }),
        with([](YPNGWriter::Pixels& p) { p.width = 0; }),
        with([](YPNGWriter::Pixels& p) { p.height = -1; }),
        with([](YPNGWriter::Pixels& p) { p.width = int64_t(1) << 31; }),
        with([](YPNGWriter::Pixels& p) { p.bytesPerRow = 8 * 4 - 1; }),
        with([](YPNGWriter::Pixels& p) { p.format = 7; }),
    };
    for (const YPNGWriter::Pixels& pixels : bad) {
        YSmartPtr<YMutableData> data = YMutableData::dataWithBytes("keep", 4);
        EXPECT_EQ(YPNGWriter::writeOpaque(pixels, data.get()), kYResultFail);
        EXPECT_EQ(data->length(), 4u);
    }
    EXPECT_EQ(YPNGWriter::writeOpaque(good.pixels, nullptr), kYResultFail);
}
