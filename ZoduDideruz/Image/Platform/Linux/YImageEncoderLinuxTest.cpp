/*
 * Encodes small pictures and lets outside programs judge the files: pngcheck and convert for PNG,
 * a Python script for translucent PNG, and djpeg for JPEG. picture supplies the usual source
 * bitmap, and saved puts the encoded bytes on disk where a tool needs a path. What the tool reads
 * is compared with the bitmap, or with what the same reader saw in the file before the round trip.
 * The rest checks the choice of encoder, refused arguments and the quality setting.
 */
#include "ZoduDideruz/Image/Platform/Linux/YImageEncoderLinux.h"

#include "RizuDuvadudova/YMemory.h"
#include "RizuDuvadudova/YMutableData.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/Bitmap/YBitmapImage.h"
#include "ZoduDideruz/Image/Platform/Linux/ImageTestTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace imagetest;

namespace {

// A 16 x 8 RGBA32 picture: colour ramps, alpha 255 unless asked otherwise.
YSmartPtr<YBitmapGeneric> picture(YBitmapPixelFormat format = kYBitmapFormatRGBA32)
{
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(format);
    EXPECT_EQ(bitmap->setSize(16, 8), kYResultOK);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = bitmap->pixelsOfRow(y) + x * 4;
            // Byte 0 runs from 0 to 240 across, byte 1 from 0 to 224 down, and byte 2 from 255 to
            // 135 across. The bytes are the same in either 32-bit format, so red and blue trade
            // places between RGBA32 and BGRA32.
            p[0] = static_cast<uint8_t>(x * 16);
            p[1] = static_cast<uint8_t>(y * 32);
            p[2] = static_cast<uint8_t>(255 - x * 8);
            p[3] = 255;
        }
    return bitmap;
}

std::string saved(const YMutableData* data, const std::string& name)
{
    std::string path = scratch(name);
    writeFile(path, data->bytes(), data->length());
    return path;
}

TEST(YImageEncoderLinux, EncoderForTypeAndTheQualityInterface)
{
    // 2 and -1 lie just outside the two supported types, and no encoder comes back for them.
    EXPECT_FALSE(YImageEncoder::encoderForType(2));
    EXPECT_FALSE(YImageEncoder::encoderForType(-1));
    YSmartPtr<YImageEncoder> png = YImageEncoder::encoderForType(kYImageTypePNG);
    YSmartPtr<YImageEncoder> jpeg = YImageEncoder::encoderForType(kYImageTypeJPEG);
    ASSERT_TRUE(png && jpeg);
    EXPECT_EQ(YCastPtr<YImageEncoderLinux>(jpeg.get())->type(), kYImageTypeJPEG);
    EXPECT_EQ(YCastPtr<YImageEncoderLinux>(jpeg.get())->quality(), 0.7f);
    EXPECT_NE(YCastPtr<MImageEncoderQuality>(jpeg.get()), nullptr);
    EXPECT_EQ(jpeg->setType(5), kYResultFail);
    // The refused type must not have replaced the one the encoder was made with.
    EXPECT_EQ(YCastPtr<YImageEncoderLinux>(jpeg.get())->type(), kYImageTypeJPEG);
    YSmartPtr<YMutableData> data = YMutableData::data();
    EXPECT_EQ(YImageEncoder::encodeBitmap(picture().get(), data.get(), 2), kYResultFail);
    // The refusal must not have appended anything either.
    EXPECT_EQ(data->length(), 0u);
    EXPECT_EQ(png->encodeBitmap(nullptr, data.get()), kYResultFail);
    // This bitmap never had setSize called, so there is no picture to export.
    YSmartPtr<YBitmapGeneric> unsized = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    EXPECT_EQ(png->encodeBitmap(unsized.get(), data.get()), kYResultFail);
}

TEST(YImageEncoderLinux, PNGPassesPngcheckAndKeepsThePixels)
{
    HALVANE_REQUIRE_TOOL("pngcheck");
    HALVANE_REQUIRE_TOOL("convert");
    for (YBitmapPixelFormat format : {kYBitmapFormatRGBA32, kYBitmapFormatBGRA32}) {
        SCOPED_TRACE(format);
        YSmartPtr<YBitmapGeneric> bitmap = picture(format);
        // The data starts with four bytes of its own, which shows whether the encoder appends or
        // overwrites. They are cut off again before pngcheck sees the file.
        YSmartPtr<YMutableData> data = YMutableData::dataWithBytes("keep", 4);
        ASSERT_EQ(YImageEncoder::encodeBitmap(bitmap.get(), data.get(), kYImageTypePNG), kYResultOK);
        EXPECT_EQ(std::memcmp(data->bytes(), "keep", 4), 0); // appended
        YSmartPtr<YMutableData> file = YMutableData::dataWithBytes(static_cast<const uint8_t*>(data->bytes()) + 4,
                                                                 data->length() - 4);
        std::string path = saved(file.get(), "written.png");
        EXPECT_EQ(run("pngcheck -q '" + path + "'"), 0);
        std::vector<uint8_t> oracle = convertRGBA(path);
        ASSERT_EQ(oracle.size(), 16u * 8 * 4);
        for (int y = 0; y < 8; ++y) {
            const uint8_t* row = bitmap->pixelsOfRow(y);
            for (int x = 0; x < 16; ++x) {
                const uint8_t* p = row + x * 4;
                const uint8_t* o = &oracle[(y * 16 + x) * 4];
                // convert returns R, G, B, A whatever the bitmap's order, so bytes 0 and 2 trade
                // places for BGRA32.
                bool bgra = format == kYBitmapFormatBGRA32;
                EXPECT_EQ(o[0], p[bgra ? 2 : 0]);
                EXPECT_EQ(o[1], p[1]);
                EXPECT_EQ(o[2], p[bgra ? 0 : 2]);
                EXPECT_EQ(o[3], 255);
            }
        }
    }
}

// A bitmap kind that holds premultiplied colours, as the platform bitmap does.
class PremultipliedBitmap : public YBitmapGeneric {
public:
    // Storage stays that of the generic bitmap; only the stated alpha convention differs, which
    // sends the decoder and the encoder down their premultiplied paths.
    bool holdsPremultipliedAlpha() const override { return true; }
};

// A translucent PNG decoded into a bitmap and encoded again keeps its colours: exactly where the
// bitmap holds straight colours, within the rounding of premultiplying where it holds
// premultiplied ones.
TEST(YImageEncoderLinux, TranslucentPNGKeepsItsColoursThroughEveryBitmapKind)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::string made = halvane::test::runPython(kTranslucentPILPicture, {});
    const std::vector<uint8_t> png(made.begin(), made.end());
    const std::vector<uint8_t> before = pilPixels(png);
    ASSERT_EQ(before.size(), 32u * 16 * 4);
    // The first pixel is pinned so that the test is known to start from a translucent colour; an
    // opaque picture would prove nothing here.
    ASSERT_EQ(std::vector<uint8_t>(before.begin(), before.begin() + 4), (std::vector<uint8_t>{200, 100, 50, 128}));
    for (bool premultipliedKind : {false, true}) {
        for (YBitmapPixelFormat format : {kYBitmapFormatRGBA32, kYBitmapFormatBGRA32}) {
            SCOPED_TRACE(std::string(premultipliedKind ? "premultiplied " : "straight ") +
                         YBitmapPixelFormatName(format));
            YSmartPtr<YBitmapGeneric> bitmap = premultipliedKind ? YMake<PremultipliedBitmap>() : YMake<YBitmapGeneric>();
            bitmap->setPixelFormat(format);
            ASSERT_EQ(YImageDecoder::decodeImage(dataOf(png).get(), bitmap.get()), kYResultOK);
            YSmartPtr<YMutableData> data = YMutableData::data();
            ASSERT_EQ(YImageEncoder::encodeBitmap(bitmap.get(), data.get(), kYImageTypePNG), kYResultOK);
            const uint8_t* bytes = static_cast<const uint8_t*>(data->bytes());
            const std::vector<uint8_t> after = pilPixels(std::vector<uint8_t>(bytes, bytes + data->length()));
            ASSERT_EQ(after.size(), before.size());
            if (!premultipliedKind) {
                // The vectors are compared inside EXPECT_TRUE, so a failure does not print 2048
                // bytes from each.
                EXPECT_TRUE(after == before);
                continue;
            }
            for (size_t i = 0; i < before.size(); i += 4) {
                const int alpha = before[i + 3];
                EXPECT_EQ(after[i + 3], alpha);
                // The fewer steps alpha leaves, the further a colour may move: alpha 128 allows
                // 255 / 128 + 1 = 2, and alpha 10 allows 26. At alpha 0 the colour is gone and any
                // value passes.
                const int allowed = alpha == 0 ? 255 : 255 / alpha + 1;
                for (int c = 0; c < 3; ++c)
                    EXPECT_LE(std::abs(after[i + c] - before[i + c]), allowed) << i / 4;
            }
        }
    }
}

TEST(YImageEncoderLinux, JPEGQualityDefaultsToSevenTenthsAndLowerMakesSmallerFiles)
{
    HALVANE_REQUIRE_TOOL("djpeg");
    YSmartPtr<YBitmapGeneric> bitmap = picture(kYBitmapFormatBGRA32);
    YSmartPtr<YImageEncoder> encoder = YImageEncoder::encoderForType(kYImageTypeJPEG);
    YSmartPtr<YMutableData> standard = YMutableData::data();
    ASSERT_EQ(encoder->encodeBitmap(bitmap.get(), standard.get()), kYResultOK);
    MImageEncoderQuality* quality = YCastPtr<MImageEncoderQuality>(encoder.get());
    // Setting the default explicitly must give the same file byte for byte, which proves the
    // default without reading it.
    quality->setQuality(0.7f);
    YSmartPtr<YMutableData> seventy = YMutableData::data();
    ASSERT_EQ(encoder->encodeBitmap(bitmap.get(), seventy.get()), kYResultOK);
    EXPECT_TRUE(standard->isEqual(seventy.get()));
    quality->setQuality(0.3f);
    YSmartPtr<YMutableData> low = YMutableData::data();
    ASSERT_EQ(encoder->encodeBitmap(bitmap.get(), low.get()), kYResultOK);
    EXPECT_LT(low->length(), standard->length());
    const auto* bytes = static_cast<const uint8_t*>(low->bytes());
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    std::vector<uint8_t> rgb = djpegRGB(saved(low.get(), "low.jpg"));
    ASSERT_EQ(rgb.size(), 16u * 8 * 3);
    // At x = 8 the ramp holds 255 - 8 x 8 = 191. The pixel is in row 4, away from the edges, and
    // 24 leaves room for the losses of quality 0.3.
    EXPECT_NEAR(rgb[(4 * 16 + 8) * 3], 255 - 64, 24); // red (byte 2 of BGRA) at x = 8
    // Out-of-range qualities are clamped, never refused.
    for (float q : {-5.0f, 0.0f, 7.0f, NAN}) {
        // The first two end at libjpeg quality 1 and 7.0 at 100, while NAN falls back to 0.7. Only
        // success is checked, not the pixels.
        quality->setQuality(q);
        YSmartPtr<YMutableData> any = YMutableData::data();
        EXPECT_EQ(encoder->encodeBitmap(bitmap.get(), any.get()), kYResultOK) << q;
    }
    // RGB555 bitmaps export converted.
    YSmartPtr<YBitmapGeneric> sixteen = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGB555);
    // The pixels are never written, so this checks just that the export and the encoding succeed.
    ASSERT_EQ(sixteen->setSize(4, 4), kYResultOK);
    YSmartPtr<YMutableData> fromSixteen = YMutableData::data();
    EXPECT_EQ(encoder->encodeBitmap(sixteen.get(), fromSixteen.get()), kYResultOK);
}

} // namespace
