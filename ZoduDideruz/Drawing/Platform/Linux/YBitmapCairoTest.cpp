#include "ZoduDideruz/Drawing/Platform/Linux/YBitmapCairo.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableData.h"
#include "Tests/Support/ExternalTool.h"
#include "ZoduDideruz/Bitmap/YBitmapImage.h"
#include "ZoduDideruz/Drawing/Platform/Linux/YBitmapCairoTestSupport.h"
#include "ZoduDideruz/Image/Platform/Linux/ImageTestTools.h"
#include "ZoduDideruz/Image/YImageDecoder.h"
#include "ZoduDideruz/Image/YImageEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace drawingtest;

namespace {

constexpr double kPi = std::numbers::pi;

// Cairo has no surface for RGBA32 or RGB565 (nor for unknown numbers): setSize refuses them, so
// no caller takes a bitmap without storage for a sized one.
TEST(YBitmapCairo, FormatsWithoutASurfaceAreRefusedAndHaveNoPixels)
{
    struct Case {
        YBitmapPixelFormat format;
        YResult result;
    };
    for (Case c : {Case{kYBitmapFormatRGBA32, kYResultNotImplemented}, Case{kYBitmapFormatRGB565, kYResultNotImplemented},
                   Case{7, kYResultInvalidArguments}}) {
        SCOPED_TRACE(c.format);
        YSmartPtr<YBitmapCairo> bitmap = YMake<YBitmapCairo>();
        bitmap->setPixelFormat(c.format);
        EXPECT_EQ(bitmap->setSize(8, 8), c.result);
        EXPECT_FALSE(bitmap->hasContext());
        EXPECT_EQ(bitmap->pixels(), nullptr);
        EXPECT_EQ(bitmap->dataSize(), -1);
        EXPECT_EQ(bitmap->size().width, 0);
        EXPECT_EQ(bitmap->bytesPerRow(), 0);
        bitmap->setFillColor(rgba(255, 0, 0).get());
        bitmap->fillRect(YRect{0, 0, 8, 8}); // does nothing, and does not crash
        EXPECT_FALSE(bitmap->createCGImage());
    }
    YSmartPtr<YBitmapCairo> bitmap = YMake<YBitmapCairo>();
    bitmap->setPixelFormat(kYBitmapFormatBGRA32);
    EXPECT_EQ(bitmap->pixels(), nullptr); // never sized
    EXPECT_EQ(bitmap->setSize(-1, 4), kYResultInvalidArguments);
    EXPECT_EQ(bitmap->setSize(40000, 4), kYResultOverflow);
    EXPECT_FALSE(bitmap->hasContext());
}

TEST(YBitmapCairo, BGRA32IsCairoARGB32AndFillRectColoursTheFirstRows)
{
    YSmartPtr<YBitmapCairo> bitmap = makeBitmap(10, 10);
    ASSERT_TRUE(bitmap->pixels());
    EXPECT_EQ(bitmap->bytesPerRow(), 40);
    EXPECT_EQ(bitmap->bytesPerPixel(), 4);
    EXPECT_EQ(bitmap->dataSize(), 400);
    bitmap->setFillColor(rgba(255, 0, 0).get());
    bitmap->fillRect(YRect{0, 0, 5, 5});
    for (int64_t y = 0; y < 10; ++y)
        for (int64_t x = 0; x < 10; ++x) {
            Pixel p = pixelAt(bitmap.get(), x, y);
            bool inside = x < 5 && y < 5;
            EXPECT_EQ(p.r, inside ? 255 : 0) << x << "," << y;
            EXPECT_EQ(p.b, 0);
            EXPECT_EQ(p.a, inside ? 255 : 0);
        }
    // Premultiplied: half-transparent white is stored as 128-ish in every byte.
    bitmap->setFillColor(rgba(255, 255, 255, 128).get());
    bitmap->fillRect(YRect{5, 5, 5, 5});
    Pixel p = pixelAt(bitmap.get(), 7, 7);
    EXPECT_EQ(p.a, 128);
    EXPECT_EQ(p.r, 128);
    YSmartPtr<YBitmapImage> image = bitmap->createCGImage();
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->isPremultiplied());
    EXPECT_EQ(image->layout(), YBitmapImageLayout::BGRA);
    EXPECT_EQ(image->row(7)[7 * 4 + 3], 128);
}

// Pixels written directly survive a drawing operation on an RGB555 bitmap; drawn ones get the
// 32-bit to RGB555 rule.
TEST(YBitmapCairo, RGB555KeepsItsPixelsAndDrawsThroughACopy)
{
    YSmartPtr<YBitmapCairo> bitmap = makeBitmap(6, 4, kYBitmapFormatRGB555);
    ASSERT_TRUE(bitmap->pixels());
    EXPECT_EQ(bitmap->bytesPerRow(), 12);
    auto* words = reinterpret_cast<uint16_t*>(bitmap->pixels());
    for (int i = 0; i < 24; ++i)
        words[i] = static_cast<uint16_t>((i * 2731) & 0x7FFF);
    bitmap->setFillColor(rgba(255, 0, 0).get());
    bitmap->fillRect(YRect{0, 0, 2, 2});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            int i = y * 6 + x;
            uint16_t expected = (x < 2 && y < 2) ? 0x7C00 : static_cast<uint16_t>((i * 2731) & 0x7FFF);
            EXPECT_EQ(words[i], expected) << x << "," << y;
        }
    YSmartPtr<YBitmapImage> image = bitmap->createCGImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->row(0)[0], 0xF8); // R of the red pixel, plain rule
}

TEST(YBitmapCairo, DrawCircleLeavesTheOutlineOverTheFill)
{
    YSmartPtr<YBitmapCairo> bitmap = makeBitmap(40, 40);
    bitmap->setFillColor(rgba(0, 0, 255).get());
    bitmap->setStrokeColor(rgba(255, 0, 0).get());
    bitmap->setLineWidth(4);
    bitmap->drawCircle(20, 20, 12);
    writePicture(bitmap.get(), "circle");
    Pixel centre = pixelAt(bitmap.get(), 20, 20);
    EXPECT_EQ(centre.b, 255);
    EXPECT_EQ(centre.r, 0);
    // On the circle line, inside half of the stroke: red, no blue showing through.
    Pixel rim = pixelAt(bitmap.get(), 20 + 11, 20);
    EXPECT_EQ(rim.r, 255);
    EXPECT_EQ(rim.b, 0);
    EXPECT_EQ(pixelAt(bitmap.get(), 1, 1).a, 0);
}

// Angles run counter-clockwise on the picture: 0 to pi/2 without the clockwise flag is the
// upper-right quarter; with it, the other three quarters.
TEST(YBitmapCairo, ArcsLieWhereTheBottomUpSpacePutsThem)
{
    YSmartPtr<YBitmapCairo> quarter = makeBitmap(40, 40);
    quarter->setStrokeColor(rgba(0, 0, 0).get());
    quarter->setLineWidth(2);
    quarter->strokeArc(false, 20, 20, 10, 0, kPi / 2);
    Box box = paintedBox(quarter.get(), 64);
    ASSERT_FALSE(box.empty());
    EXPECT_GE(box.left, 20);
    EXPECT_LE(box.bottom, 21);
    EXPECT_GE(box.right, 29);
    EXPECT_LE(box.top, 11);

    YSmartPtr<YBitmapCairo> rest = makeBitmap(40, 40);
    rest->setStrokeColor(rgba(0, 0, 0).get());
    rest->setLineWidth(2);
    rest->strokeArc(true, 20, 20, 10, 0, kPi / 2);
    Box restBox = paintedBox(rest.get(), 64);
    EXPECT_LE(restBox.left, 11);
    EXPECT_GE(restBox.bottom, 29);
    EXPECT_EQ(pixelAt(rest.get(), 27, 13).a, 0); // the upper-right quarter stays empty
    writePicture(quarter.get(), "quarter-arc");
}

// An odd line width puts the edges on pixel centres: a one-pixel outline covers whole pixels.
TEST(YBitmapCairo, RoundedRectOutlineIsPixelAlignedForOddWidths)
{
    YSmartPtr<YBitmapCairo> bitmap = makeBitmap(40, 40);
    bitmap->setStrokeColor(rgba(0, 0, 0).get());
    bitmap->setLineWidth(1);
    bitmap->strokeRoundedRect(YRect{10, 10, 20, 20}, 4);
    writePicture(bitmap.get(), "rounded-rect");
    // The left edge, away from the corners: one fully covered column.
    int64_t y = 20;
    int covered = 0, partial = 0;
    for (int64_t x = 5; x < 16; ++x) {
        uint8_t a = pixelAt(bitmap.get(), x, y).a;
        covered += a == 255;
        partial += a > 0 && a < 255;
    }
    EXPECT_EQ(covered, 1);
    EXPECT_EQ(partial, 0);
    // Corners are rounded: the rectangle's corner pixel itself stays (nearly) clear.
    EXPECT_LT(pixelAt(bitmap.get(), 10, 10).a, 32);

    YSmartPtr<YBitmapCairo> filled = makeBitmap(40, 40);
    filled->setFillColor(rgba(0, 0, 0).get());
    filled->fillRoundedRect(YRect{10, 10, 20, 20}, 0); // radius 0: a plain rectangle
    EXPECT_EQ(pixelAt(filled.get(), 10, 10).a, 255);
    EXPECT_EQ(pixelAt(filled.get(), 29, 29).a, 255);
    EXPECT_EQ(pixelAt(filled.get(), 30, 30).a, 0);
}

TEST(YBitmapCairo, DashesBreakTheLine)
{
    YSmartPtr<YBitmapCairo> bitmap = makeBitmap(40, 4);
    bitmap->setStrokeColor(rgba(0, 0, 0).get());
    bitmap->setLineWidth(2);
    float dash[] = {4, 4};
    bitmap->setLineDash(dash, 2);
    bitmap->drawLine(0, 2, 40, 2);
    for (int64_t x = 0; x < 40; ++x)
        EXPECT_EQ(pixelAt(bitmap.get(), x, 2).a, (x / 4) % 2 == 0 ? 255 : 0) << x;
    // A dash that Cairo would refuse draws solid, and the bitmap keeps drawing.
    float bad[] = {-1, 2};
    bitmap->setLineDash(bad, 2);
    bitmap->drawLine(0, 0, 40, 0);
    EXPECT_EQ(pixelAt(bitmap.get(), 6, 0).a, 255);
}

// Gradient points are fractions of the path's box from its lower-left corner.
TEST(YBitmapCairo, GradientSpansThePathsBoundingBox)
{
    YSmartPtr<YBitmapCairo> bitmap = makeBitmap(20, 20);
    bitmap->addRect(YRect{0, 10, 20, 10});
    YSmartPtr<YArray> colors = YArray::arrayWithObjects({rgba(255, 0, 0).get(), rgba(0, 0, 255).get()});
    YTRawArray<float> locations;
    locations.append(0);
    locations.append(1);
    bitmap->fillPathWithGradient(YPoint{0, 0}, YPoint{0, 1}, colors.get(), locations);
    writePicture(bitmap.get(), "gradient");
    EXPECT_EQ(pixelAt(bitmap.get(), 5, 5).a, 0); // outside the path
    Pixel bottom = pixelAt(bitmap.get(), 5, 19);
    Pixel top = pixelAt(bitmap.get(), 5, 10);
    EXPECT_GT(bottom.r, 230);
    EXPECT_LT(bottom.b, 25);
    EXPECT_GT(top.b, 230);
    EXPECT_LT(top.r, 25);
    EXPECT_EQ(bottom.a, 255);
}

TEST(YBitmapCairo, CurrentPathIsKeptUntilBeginPath)
{
    YSmartPtr<YBitmapCairo> bitmap = makeBitmap(20, 20);
    bitmap->setFillColor(rgba(0, 255, 0).get());
    bitmap->moveTo(0, 0);
    bitmap->lineTo(10, 0);
    bitmap->lineTo(0, 10);
    bitmap->closePath();
    bitmap->fillPath();
    EXPECT_EQ(pixelAt(bitmap.get(), 2, 2).g, 255);
    EXPECT_EQ(pixelAt(bitmap.get(), 8, 8).a, 0);
    bitmap->beginPath();
    bitmap->addCircle(15, 15, 3);
    bitmap->fillPath();
    EXPECT_EQ(pixelAt(bitmap.get(), 15, 15).g, 255);
    bitmap->beginPath();
    bitmap->fillPath(); // empty: nothing
}

// A translation in the bottom-up space moves shapes up the picture; a matrix holding NaN is
// transformed but draws nothing, and identity switches the transform off again.
TEST(YBitmapCairo, TransformsDrawShapesAndRefuseNaN)
{
    YSmartPtr<YBitmapCairo> bitmap = makeBitmap(20, 20);
    bitmap->setFillColor(rgba(0, 0, 0).get());
    YGLMatrix4 moved;
    moved.m[12] = 3;
    moved.m[13] = 5;
    bitmap->setTransform(moved);
    EXPECT_TRUE(bitmap->isTransformed());
    bitmap->fillRect(YRect{0, 10, 4, 4});
    Box box = paintedBox(bitmap.get());
    EXPECT_EQ(box.left, 3);
    EXPECT_EQ(box.top, 5);
    EXPECT_EQ(box.right, 6);
    EXPECT_EQ(box.bottom, 8);

    YSmartPtr<YBitmapCairo> other = makeBitmap(20, 20);
    other->setFillColor(rgba(0, 0, 0).get());
    YGLMatrix4 broken;
    broken.m[0] = NAN;
    other->setTransform(broken);
    EXPECT_TRUE(other->isTransformed());
    other->fillRect(YRect{0, 0, 20, 20});
    EXPECT_TRUE(paintedBox(other.get()).empty());
    other->setTransform(YGLMatrix4());
    EXPECT_FALSE(other->isTransformed());
    other->fillRect(YRect{0, 0, 2, 2});
    EXPECT_EQ(pixelAt(other.get(), 1, 1).a, 255);
    other->fillRect(YRect{NAN, 0, 2, 2}); // nothing, no broken context
    other->fillRect(YRect{4, 4, 2, 2});
    EXPECT_EQ(pixelAt(other.get(), 5, 5).a, 255);
}

TEST(YBitmapCairo, CopyKeepsFormatSizeAndPixelsAndCastsAnswerTheInterface)
{
    YSmartPtr<YBitmapCairo> bitmap = makeBitmap(7, 3);
    bitmap->setFillColor(rgba(10, 20, 30).get());
    bitmap->fillRect(YRect{1, 1, 2, 1});
    YSmartPtr<YBitmapCairo> copy = YCast<YBitmapCairo>(bitmap->copy().get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->size().width, 7);
    EXPECT_EQ(copy->pixelFormat(), kYBitmapFormatBGRA32);
    EXPECT_EQ(std::memcmp(copy->pixels(), bitmap->pixels(), 7 * 3 * 4), 0);
    EXPECT_NE(bitmap->cast(MBitmapDrawing::kClassName), nullptr);
    EXPECT_NE(bitmap->cast(YBitmapPlatform::kClassName), nullptr);
    EXPECT_NE(bitmap->cast(YBitmap::kClassName), nullptr);
    EXPECT_EQ(bitmap->cast(YColor::kClassName), nullptr);
}

// A translucent PNG made by PIL, decoded into the Cairo bitmap and encoded again. The bitmap holds
// exactly PIL's own premultiplied pixels; (200, 100, 50, 128) comes back as it was, opaque pixels
// too, and every pixel as a colour that PIL premultiplies to what the bitmap held, so nothing the
// bitmap held is lost on the way out.
TEST(YBitmapCairo, TranslucentPNGDecodedIntoItAndEncodedAgainKeepsItsColours)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::string made = halvane::test::runPython(imagetest::kTranslucentPILPicture, {});
    const std::vector<uint8_t> png(made.begin(), made.end());
    const std::vector<uint8_t> straight = imagetest::pilPixels(png);
    const std::vector<uint8_t> premultiplied = imagetest::pilPixels(png, "RGBa");
    ASSERT_EQ(straight.size(), 32u * 16 * 4);
    ASSERT_EQ(premultiplied.size(), straight.size());

    YSmartPtr<YBitmapCairo> bitmap = YMake<YBitmapCairo>();
    bitmap->setPixelFormat(kYBitmapFormatBGRA32);
    ASSERT_EQ(YImageDecoder::decodeImage(imagetest::dataOf(png).get(), bitmap.get()), kYResultOK);
    ASSERT_EQ(bitmap->size().width, 32);
    ASSERT_EQ(bitmap->size().height, 16);
    std::vector<uint8_t> held;
    for (int64_t y = 0; y < 16; ++y)
        for (int64_t x = 0; x < 32; ++x) {
            Pixel p = pixelAt(bitmap.get(), x, y);
            held.insert(held.end(), {p.r, p.g, p.b, p.a});
        }
    EXPECT_TRUE(held == premultiplied);

    YSmartPtr<YMutableData> data = YMutableData::data();
    ASSERT_EQ(YImageEncoder::encodeBitmap(bitmap.get(), data.get(), kYImageTypePNG), kYResultOK);
    const uint8_t* bytes = static_cast<const uint8_t*>(data->bytes());
    const std::vector<uint8_t> written(bytes, bytes + data->length());
    const std::vector<uint8_t> after = imagetest::pilPixels(written);
    ASSERT_EQ(after.size(), straight.size());
    EXPECT_EQ(std::vector<uint8_t>(after.begin(), after.begin() + 4), (std::vector<uint8_t>{200, 100, 50, 128}));
    for (size_t i = 0; i < after.size(); i += 4) {
        EXPECT_EQ(after[i + 3], straight[i + 3]) << i / 4;
        if (straight[i + 3] == 255) {
            EXPECT_TRUE(std::equal(after.begin() + long(i), after.begin() + long(i) + 4, straight.begin() + long(i)))
                << i / 4;
        }
    }
    EXPECT_TRUE(imagetest::pilPixels(written, "RGBa") == premultiplied);
}

} // namespace
