#include "ZoduDideruz/Image/YPNGWriter.h"

#include "RizuDuvadudova/YMutableData.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "ZoduDideruz/Image/Platform/Linux/ImageTestTools.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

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
    EXPECT_EQ(YPNGWriter::writeOpaque(good.pixels, static_cast<YMutableData*>(nullptr)), kYResultFail);
    EXPECT_EQ(YPNGWriter::writeOpaque(good.pixels, static_cast<YPNGWriter::Output*>(nullptr)), kYResultFail);
}

namespace {

// Takes the first appends and fails the one after them with a code of its own.
class FailingOutput : public YPNGWriter::Output {
public:
    explicit FailingOutput(int appends) : appends_(appends) {}
    YResult append(const uint8_t*, uint64_t) override { return appends_-- > 0 ? kYResultOK : kYResultFileIOError; }
    YResult overwrite(uint64_t, const uint8_t*, uint64_t) override { return kYResultOK; }

private:
    int appends_;
};

} // namespace

// A failing output ends the file where it failed with its own error, at the head, in the image
// data (a picture large enough to be handed on in pieces) and at the end; a pipe, which cannot
// take the length back into the chunk head, is refused before a byte is written.
TEST(YPNGWriter, StopsAtTheOutputsFailureAndRefusesAFileItCannotSeekIn)
{
    const Picture p = picture(kYBitmapFormatBGRA32, 2000, 700);
    for (int appends : {0, 3, 5, 6, 8}) {
        FailingOutput output(appends);
        EXPECT_EQ(YPNGWriter::writeOpaque(p.pixels, &output), kYResultFileIOError) << appends;
    }
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    EXPECT_LT(YPNGWriter::writeOpaque(p.pixels, ends[1]), 0);
    ::close(ends[1]);
    char byte;
    EXPECT_EQ(::read(ends[0], &byte, 1), 0);
    ::close(ends[0]);
}

namespace {

// The file's length and CRC-32, which name the bytes well enough to tell them apart.
std::string fingerprint(const uint8_t* bytes, uint64_t length)
{
    return std::to_string(length) + " " + std::to_string(crc32(0, bytes, static_cast<uInt>(length)));
}

} // namespace

// The bytes are those of the writer that kept the whole file in one buffer (their fingerprints were
// taken from it), whether they go to data or, as they are encoded, to a file: large pictures whose
// compressed and stored rows alternate, so the image data is handed on many times, stored blocks
// among them, and the compression changes where the buffer is nearly full.
TEST(YPNGWriter, WritesTheSameBytesToDataAndToAFileAsTheWholeBufferWriterDid)
{
    struct Case {
        YBitmapPixelFormat format;
        int64_t width, height;
        const char* fingerprint;
    };
    const Case cases[] = {{kYBitmapFormatBGRA32, 97, 40, "5612 2232693587"},
                          {kYBitmapFormatRGB565, 1500, 400, "961028 4051539164"},
                          {kYBitmapFormatBGRA32, 2000, 700, "2311439 1344010466"},
                          {kYBitmapFormatRGBA32, 7680, 96, "1183133 3384087546"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        const Picture p = picture(c.format, c.width, c.height);
        YSmartPtr<YMutableData> data = YMutableData::data();
        ASSERT_EQ(YPNGWriter::writeOpaque(p.pixels, data.get()), kYResultOK);
        EXPECT_EQ(fingerprint(static_cast<const uint8_t*>(data->bytes()), data->length()), c.fingerprint);

        const std::string path = scratch("streamed.png");
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "keep", 4), 4);
        EXPECT_EQ(YPNGWriter::writeOpaque(p.pixels, fd), kYResultOK);
        ::close(fd);
        const std::vector<uint8_t> file = readFile(path);
        ASSERT_GE(file.size(), 4u);
        EXPECT_EQ(std::memcmp(file.data(), "keep", 4), 0);
        EXPECT_EQ(fingerprint(file.data() + 4, file.size() - 4), c.fingerprint);
    }
}
