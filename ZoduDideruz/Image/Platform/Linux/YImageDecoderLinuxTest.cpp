/*
 * Decodes pictures that ImageMagick writes at run time and compares them pixel by pixel with what
 * convert or djpeg reads from the same files. makePicture supplies the file, decodeInto runs the
 * decoder, and expectPixels does the comparison in the bitmap's own format. Hand-built and damaged
 * files then check that a failure leaves the bitmap untouched, and the last test calls imageKind
 * and allocate directly. Tests that need an outside tool ask for it first.
 */
#include "ZoduDideruz/Image/Platform/Linux/YImageDecoderLinux.h"

#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/Image/Platform/Linux/ImageTestTools.h"
#include "ZoduDideruz/Image/Platform/Linux/YImageDecodedPixels.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace imagetest;

namespace {

// Neither side is a multiple of 8, so the JPEG files end in partly filled blocks at the right and
// bottom, and unequal sides expose swapped width and height.
constexpr int kWidth = 23;
constexpr int kHeight = 17;

// A colourful picture made by ImageMagick, with a varying alpha when asked.
std::string makePicture(const std::string& name, const std::string& options, bool alpha = false,
                        const std::string& prefix = "")
{
    std::string path = scratch(name);
    std::string command = "convert -size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                          " xc: -sparse-color bilinear '0,0 red 22,0 lime 0,16 blue 22,16 white'";
    // Alpha grows along the diagonal, from 0 at the top left to (22 + 16) / (23 + 17) = 0.95 at
    // the bottom right, so the picture has transparent and translucent pixels but no opaque ones.
    if (alpha) command += " -alpha set -channel A -fx '(i+j)/(w+h)' +channel";
    // A prefix such as PNG24: stands before the path and makes ImageMagick write that variant;
    // without one the file extension decides.
    command += " " + options + " '" + prefix + path + "'";
    // ASSERT macros need a function returning void, so a failed command is only recorded here and
    // the path is returned all the same.
    EXPECT_EQ(run(command), 0) << command;
    return path;
}

YSmartPtr<YBitmapGeneric> decodeInto(const std::vector<uint8_t>& file, YBitmapPixelFormat format, YResult* result)
{
    // The bitmap is returned even when decoding fails, so callers check the result before they
    // look at its pixels.
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(format);
    *result = YImageDecoder::decodeImage(dataOf(file).get(), bitmap.get());
    return bitmap;
}

// Compares a decoded bitmap with straight RGBA (or RGB, channels 3) oracle bytes: generic 32-bit
// bitmaps hold them straight, RGB555 composed over black.
void expectPixels(const YBitmap* bitmap, const std::vector<uint8_t>& oracle, int channels, int tolerance)
{
    // The sizes are settled before the loops index the oracle: 23 x 17 x 4 = 1564 bytes with
    // alpha, 1173 without. A failed ASSERT leaves this helper, not the test that called it.
    ASSERT_EQ(oracle.size(), static_cast<size_t>(kWidth * kHeight * channels));
    ASSERT_EQ(bitmap->size().width, kWidth);
    ASSERT_EQ(bitmap->size().height, kHeight);
    // Only the largest difference is kept, so a wrong picture gives one failure instead of one for
    // each channel.
    int worst = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* o = &oracle[(y * kWidth + x) * channels];
            uint8_t a = channels == 4 ? o[3] : 255;
            const bool composed = bitmap->pixelFormat() == kYBitmapFormatRGB555;
            int expected[4] = {o[0], o[1], o[2], a};
            // RGB555 has no alpha. Composing over black multiplies the colour by its alpha, which
            // is the same sum as premultiplying: 200 at alpha 128 becomes about 100.
            if (composed)
                for (int i = 0; i < 3; ++i)
                    expected[i] = premultiplied(o[i], a);
            int got[4];
            const uint8_t* p = bitmap->pixelsOfRow(y) + x * bitmap->bytesPerPixel();
            switch (bitmap->pixelFormat()) {
            case kYBitmapFormatRGBA32:
                for (int i = 0; i < 4; ++i)
                    got[i] = p[i];
                break;
            case kYBitmapFormatBGRA32:
                got[0] = p[2], got[1] = p[1], got[2] = p[0], got[3] = p[3];
                break;
            default: {
                // The bytes are copied into a word because p is a plain byte pointer. Red sits in
                // bits 10 to 14, green in 5 to 9 and blue in 0 to 4; the shift by 3 puts each back
                // at the top of a byte, so 31 becomes 248. The expected values lose their low
                // three bits to match, 255 also becoming 248.
                uint16_t word;
                std::memcpy(&word, p, 2);
                got[0] = (word >> 10 & 31) << 3, got[1] = (word >> 5 & 31) << 3, got[2] = (word & 31) << 3;
                got[3] = 255;
                for (int i = 0; i < 3; ++i)
                    expected[i] &= 0xF8;
                // Both alphas are 255 here, so alpha never counts as a difference for RGB555.
                expected[3] = 255;
            }
            }
            for (int i = 0; i < 4; ++i)
                worst = std::max(worst, std::abs(got[i] - expected[i]));
        }
    // RGB555 keeps 5 bits: a rounding step of the oracle may cross to the next value.
    EXPECT_LE(worst, bitmap->pixelFormat() == kYBitmapFormatRGB555 ? std::max(tolerance, 8) : tolerance);
}

// These are the three formats that decode accepts.
const YBitmapPixelFormat kFormats[] = {kYBitmapFormatRGBA32, kYBitmapFormatBGRA32, kYBitmapFormatRGB555};

TEST(YImageDecoderLinux, PNGVariantsDecodeLikeImageMagickReadsThem)
{
    HALVANE_REQUIRE_TOOL("convert");
    struct Case {
        const char* name;
        const char* options;
        const char* prefix;
        bool alpha;
    } cases[] = {{"rgb.png", "", "PNG24:", false},
                 {"rgba.png", "", "PNG32:", true},
                 {"palette.png", "-type Palette", "PNG8:", false},
                 {"grey.png", "-colorspace Gray -type Grayscale", "", false},
                 {"grey-alpha.png", "-colorspace Gray -type GrayscaleAlpha", "", true},
                 {"deep.png", "-depth 16", "PNG64:", true},
                 {"interlaced.png", "-interlace PNG", "PNG32:", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = makePicture(c.name, c.options, c.alpha, c.prefix);
        // The oracle comes from the written file and not from the source picture, so colours lost
        // in writing, as with the palette, are lost on both sides.
        std::vector<uint8_t> oracle = convertRGBA(path);
        std::vector<uint8_t> file = readFile(path);
        for (YBitmapPixelFormat format : kFormats) {
            SCOPED_TRACE(format);
            YResult result;
            YSmartPtr<YBitmapGeneric> bitmap = decodeInto(file, format, &result);
            ASSERT_EQ(result, kYResultOK);
            // One step of rounding is allowed, which matters where 16-bit samples are cut to 8.
            // For RGB555 expectPixels raises the limit to 8, one step of a 5-bit channel.
            expectPixels(bitmap.get(), oracle, 4, 1);
        }
    }
}

// Exif JPEGs start FF D8 FF E1: the same picture as the JFIF file with an Exif segment instead.
std::vector<uint8_t> exifVersion(const std::vector<uint8_t>& jfif)
{
    // The cut below relies on the APP0 segment standing directly after the two-byte start marker.
    EXPECT_EQ(jfif[3], 0xE0);
    // The segment length is big-endian and counts its own two bytes but not the marker, so the
    // segment ends at 4 + length. With 00 10 in the file, app0 is 20.
    size_t app0 = 4 + ((jfif[4] << 8) | jfif[5]);
    // The length 00 10 is 16: two bytes for itself, six for the Exif name and its zeros, and eight
    // for the TIFF header.
    const uint8_t exif[] = {0xFF, 0xE1, 0x00, 0x10, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 0x2A, 0, 8, 0, 0, 0};
    std::vector<uint8_t> out{0xFF, 0xD8};
    out.insert(out.end(), std::begin(exif), std::end(exif));
    // Everything after APP0 is copied unchanged, so the compressed picture is the same as in the
    // JFIF file.
    out.insert(out.end(), jfif.begin() + static_cast<long>(app0), jfif.end());
    return out;
}

TEST(YImageDecoderLinux, JPEGVariantsDecodeLikeDjpeg)
{
    HALVANE_REQUIRE_TOOL("convert");
    HALVANE_REQUIRE_TOOL("djpeg");
    std::string baseline = makePicture("baseline.jpg", "-quality 90");
    std::string progressive = makePicture("progressive.jpg", "-quality 90 -interlace JPEG");
    std::string grey = makePicture("grey.jpg", "-colorspace Gray -quality 90");
    std::vector<uint8_t> exif = exifVersion(readFile(baseline));
    std::string exifPath = scratch("exif.jpg");
    // djpeg reads from a path, so the rebuilt bytes have to go to disk before the loop.
    writeFile(exifPath, exif.data(), exif.size());
    for (const std::string& path : {baseline, progressive, exifPath}) {
        SCOPED_TRACE(path);
        std::vector<uint8_t> oracle = djpegRGB(path);
        for (YBitmapPixelFormat format : kFormats) {
            SCOPED_TRACE(format);
            YResult result;
            YSmartPtr<YBitmapGeneric> bitmap = decodeInto(readFile(path), format, &result);
            ASSERT_EQ(result, kYResultOK);
            // Tolerance 0 demands exactly djpeg's pixels in the 32-bit formats; RGB555 still gets
            // its 8.
            expectPixels(bitmap.get(), oracle, 3, 0);
        }
    }
    // Grey files come out as grey RGB.
    std::vector<uint8_t> greyOracle;
    // The -rgb option makes djpeg write three channels for a grey file too, so the oracle has the
    // 1173 bytes that expectPixels wants for 3 channels.
    ASSERT_EQ(run("djpeg -rgb -pnm '" + grey + "' | convert - -depth 8 rgb:-", &greyOracle), 0);
    YResult result;
    YSmartPtr<YBitmapGeneric> bitmap = decodeInto(readFile(grey), kYBitmapFormatRGBA32, &result);
    ASSERT_EQ(result, kYResultOK);
    expectPixels(bitmap.get(), greyOracle, 3, 0);
}

TEST(YImageDecoderLinux, CMYKJPEGBecomesRGB)
{
    HALVANE_REQUIRE_TOOL("convert");
    std::string path = makePicture("cmyk.jpg", "-colorspace CMYK -quality 95");
    std::vector<uint8_t> file = readFile(path);
    ASSERT_GT(file.size(), 4u);
    std::vector<uint8_t> oracle;
    ASSERT_EQ(run("convert '" + path + "' -colorspace sRGB -depth 8 rgba:-", &oracle), 0);
    YResult result;
    YSmartPtr<YBitmapGeneric> bitmap = decodeInto(file, kYBitmapFormatBGRA32, &result);
    ASSERT_EQ(result, kYResultOK);
    // Turning CMYK into RGB rounds, and ImageMagick may round differently from the decoder, so
    // differences up to 3 pass.
    expectPixels(bitmap.get(), oracle, 4, 3);
}

// The PNG chunk checksum (CRC-32, reflected, polynomial 0xEDB88320).
uint32_t crc32Of(const std::vector<uint8_t>& bytes)
{
    // The register starts as all ones and is inverted at the end, as PNG requires; no input at all
    // gives 0.
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t byte : bytes) {
        crc ^= byte;
        // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the polynomial
        // is mixed in only when the bit shifted out was 1.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Builds one PNG chunk: length, type, body and checksum, with both numbers big-endian. type must
// have at least four characters. An empty body, as for IEND, gives 12 bytes.
std::vector<uint8_t> chunk(const char* type, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> out;
    // The length counts the body alone, so a 13-byte IHDR body is announced as 0 0 0 13.
    uint32_t length = static_cast<uint32_t>(body.size());
    for (int shift : {24, 16, 8, 0})
        out.push_back(static_cast<uint8_t>(length >> shift));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    // The checksum covers the type and the body but not the length, hence the separate buffer.
    std::vector<uint8_t> covered(type, type + 4);
    covered.insert(covered.end(), body.begin(), body.end());
    uint32_t crc = crc32Of(covered);
    for (int shift : {24, 16, 8, 0})
        out.push_back(static_cast<uint8_t>(crc >> shift));
    return out;
}

TEST(YImageDecoderLinux, BadDataFailsAndLeavesTheBitmapAlone)
{
    HALVANE_REQUIRE_TOOL("convert");
    std::vector<uint8_t> png = readFile(makePicture("whole.png", "", true, "PNG32:"));
    std::vector<uint8_t> jpeg = readFile(makePicture("whole.jpg", "-quality 80"));
    // The signature is whole, so this reaches the PNG decoder and fails there, on bytes that form
    // no valid chunk.
    std::vector<uint8_t> fakePNG{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3, 4, 5, 6, 7, 8};
    // An Exif segment with two bytes of content is followed at once by the end marker, so there is
    // no frame to decode.
    std::vector<uint8_t> fakeJPEG{0xFF, 0xD8, 0xFF, 0xE1, 0, 4, 1, 2, 0xFF, 0xD9};
    // An IHDR of 100000 x 100000 pixels with valid checksums, then an end.
    std::vector<uint8_t> huge{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    // 0, 1, 0x86, 0xA0 is 100000 in big-endian. At 4 bytes a pixel that is 40,000,000,000 bytes
    // against a cap of 268,435,456, and the valid checksums make the size the reason for refusal.
    for (const auto& part : {chunk("IHDR", {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0, 8, 6, 0, 0, 0}), chunk("IEND", {})})
        huge.insert(huge.end(), part.begin(), part.end());
    // A JPEG start-of-frame declaring 60000 x 60000.
    std::vector<uint8_t> hugeJPEG{0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0xEA, 0x60, 0xEA, 0x60, 1, 1, 0x11, 0, 0xFF, 0xD9};
    // The first two entries are a byte short of what imageKind needs, and the GIF header matches
    // neither kind. The halved files start correctly and break off during decoding.
    std::vector<std::vector<uint8_t>> cases{
        {0x89, 0x50, 0x4E},
        {0xFF, 0xD8, 0xFF},
        fakePNG,
        fakeJPEG,
        huge,
        hugeJPEG,
        std::vector<uint8_t>(png.begin(), png.begin() + static_cast<long>(png.size() / 2)),
        std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)),
        {'G', 'I', 'F', '8', '9', 'a'},
    };
    // A flipped bit in the compressed pixels.
    cases.push_back(png);
    auto idat = std::search(png.begin(), png.end(), std::begin("IDAT"), std::begin("IDAT") + 4);
    ASSERT_NE(idat, png.end());
    // The match starts at the four type bytes, so offset 14 is the eleventh byte of the chunk's
    // data. The stored checksum is left alone and no longer fits.
    cases.back()[static_cast<size_t>(idat - png.begin()) + 14] ^= 0x40;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatBGRA32);
        ASSERT_EQ(bitmap->setSize(3, 2), kYResultOK);
        // The bitmap starts with a known size and fill, so any write by a failing decode can show
        // up below.
        std::memset(bitmap->pixels(), 0x5A, static_cast<size_t>(bitmap->dataSize()));
        EXPECT_EQ(YImageDecoder::decodeImage(dataOf(cases[i]).get(), bitmap.get()), kYResultFail);
        EXPECT_EQ(bitmap->size().width, 3);
        // Byte 4 of row 1 opens the second pixel of the second row, which must still hold the
        // fill.
        EXPECT_EQ(bitmap->pixelsOfRow(1)[4], 0x5A);
    }
    // RGB565 fails before the data is read; null arguments fail.
    YSmartPtr<YBitmapGeneric> rgb565 = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGB565);
    EXPECT_EQ(YImageDecoder::decodeImage(dataOf(png).get(), rgb565.get()), kYResultFail);
    EXPECT_EQ(YImageDecoder::decodeImage(nullptr, rgb565.get()), kYResultFail);
    EXPECT_EQ(YImageDecoder::decodeImage(dataOf(png).get(), nullptr), kYResultFail);
}

TEST(YImageDecoderLinux, KindsAndTheStorageCap)
{
    using Kind = YImageDecoderLinux::Kind;
    // The last array has the start marker but no FF after it, so it must not pass for a JPEG.
    const uint8_t jfif[] = {0xFF, 0xD8, 0xFF, 0xE0}, exif[] = {0xFF, 0xD8, 0xFF, 0xE1},
                  adobe[] = {0xFF, 0xD8, 0xFF, 0xEE}, png[] = {0x89, 0x50, 0x4E, 0x47}, other[] = {0xFF, 0xD8, 0x00, 0xE0};
    EXPECT_EQ(YImageDecoderLinux::imageKind(jfif, 4), Kind::JPEG);
    EXPECT_EQ(YImageDecoderLinux::imageKind(exif, 4), Kind::JPEG);
    EXPECT_EQ(YImageDecoderLinux::imageKind(adobe, 4), Kind::JPEG);
    EXPECT_EQ(YImageDecoderLinux::imageKind(png, 4), Kind::PNG);
    // The array has four bytes, but the stated length of 3 is what counts.
    EXPECT_EQ(YImageDecoderLinux::imageKind(png, 3), Kind::Unknown);
    EXPECT_EQ(YImageDecoderLinux::imageKind(other, 4), Kind::Unknown);

    YImageDecodedPixels pixels;
    EXPECT_FALSE(pixels.allocate(100000, 100000, YImageDecoderLinux::kMaxPixelBytes));
    // 8192 x 8192 x 4 is exactly the cap of 268,435,456, so one more row exceeds it by 32,768
    // bytes.
    EXPECT_FALSE(pixels.allocate(8192, 8193, YImageDecoderLinux::kMaxPixelBytes)); // just past 256 MiB
    // This product is 2 to the power 64 before the 4 bytes a pixel are counted. It would wrap to 0
    // in 64 bits and slip under the cap, so allocate has to notice the overflow.
    EXPECT_FALSE(pixels.allocate(int64_t{1} << 62, 4, YImageDecoderLinux::kMaxPixelBytes));
    // The three refusals must not have allocated anything, and the same object must still accept a
    // small size afterwards.
    EXPECT_EQ(pixels.pixels, nullptr);
    EXPECT_TRUE(pixels.allocate(64, 64, YImageDecoderLinux::kMaxPixelBytes));
}

} // namespace
