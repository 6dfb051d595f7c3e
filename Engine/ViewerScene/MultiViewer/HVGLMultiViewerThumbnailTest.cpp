// A tile's picture: the nearest-pixel scaling of a desktop into a framebuffer of the tile's size,
// where a change scaled alone leaves the picture as a whole scaling of the new desktop would (no
// stale pixels along the changed area's edges), for both pixel sizes; and, drawn, a wide desktop
// shown through a picture of the size it is drawn at, its changes reaching the tile, while a
// desktop drawn at nearly its own size shows the framebuffer itself.

#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerThumbnail.h"
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerTestSupport.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace halvane::test;

namespace {

YSmartPtr<RFBFramebuffer> thumbnailTestFramebuffer(YBitmapPixelFormat format, int64_t width, int64_t height)
{
    YSmartPtr<RFBFramebuffer> framebuffer = YMake<RFBFramebuffer>(0);
    framebuffer->setInternalFormat(format);
    framebuffer->setPhysicalSize(width, height);
    return framebuffer;
}

// Every byte of the rectangle from the generator.
void thumbnailTestScribble(RFBFramebuffer* framebuffer, YIntRect rect, std::mt19937& random)
{
    YBitmap* bitmap = framebuffer->bitmap();
    const int64_t bytes = bitmap->bytesPerPixel();
    for (int64_t y = rect.y; y < rect.y + rect.height; ++y)
        for (int64_t i = rect.x * bytes; i < (rect.x + rect.width) * bytes; ++i)
            bitmap->pixelsOfRow(y)[i] = uint8_t(random());
}

std::vector<uint8_t> thumbnailTestPixels(RFBFramebuffer* framebuffer)
{
    YBitmap* bitmap = framebuffer->bitmap();
    const YIntSize size = bitmap->size();
    const size_t row = size_t(size.width * bitmap->bytesPerPixel());
    std::vector<uint8_t> pixels(row * size_t(size.height));
    for (int64_t y = 0; y < size.height; ++y)
        std::memcpy(&pixels[row * size_t(y)], bitmap->pixelsOfRow(y), row);
    return pixels;
}

TEST(HVGLMultiViewerThumbnailScale, AChangeScaledAloneLeavesThePictureAWholeScalingWouldMake)
{
    struct Case {
        YBitmapPixelFormat format;
        YIntSize desktop, picture;
        YIntRect content;
        std::vector<YIntRect> changes;
    };
    const Case cases[] = {
        // A 1280 x 800 desktop in a tile of a 16-computer wall; one pixel, a block, the edges.
        {kYBitmapFormatBGRA32,
         {1280, 800},
         {371, 232},
         {0, 0, 1280, 800},
         {{640, 400, 1, 1}, {100, 37, 300, 211}, {1279, 0, 1, 800}, {0, 799, 1280, 1}, {0, 0, 3, 3}}},
        {kYBitmapFormatRGB565,
         {1280, 800},
         {371, 232},
         {0, 0, 1280, 800},
         {{7, 9, 13, 11}, {1270, 790, 10, 10}}},
        // A picture not much smaller, and one from part of the framebuffer (a change outside
        // the part changes nothing).
        {kYBitmapFormatRGBA32, {640, 480}, {479, 359}, {0, 0, 640, 480}, {{1, 1, 2, 2}, {638, 478, 2, 2}}},
        {kYBitmapFormatRGB555,
         {800, 1700},
         {200, 250},
         {0, 0, 800, 1000},
         {{0, 999, 800, 1}, {0, 1200, 800, 400}, {400, 500, 1, 1}}},
    };
    std::mt19937 random(174);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "format " << c.format << ", " << c.desktop.width << " x " << c.desktop.height
                     << " into " << c.picture.width << " x " << c.picture.height);
        YSmartPtr<RFBFramebuffer> desktop =
            thumbnailTestFramebuffer(c.format, c.desktop.width, c.desktop.height);
        thumbnailTestScribble(desktop.get(), {0, 0, c.desktop.width, c.desktop.height}, random);
        YSmartPtr<RFBFramebuffer> picture =
            thumbnailTestFramebuffer(c.format, c.picture.width, c.picture.height);
        EXPECT_EQ(HVGLMultiViewerThumbnail::scale(desktop.get(), c.content, c.content, picture.get()),
                  (YIntRect{0, 0, c.picture.width, c.picture.height}));
        for (YIntRect change : c.changes) {
            SCOPED_TRACE(testing::Message() << "change " << change.x << ", " << change.y << ", "
                                            << change.width << " x " << change.height);
            thumbnailTestScribble(desktop.get(), change, random);
            std::vector<uint8_t> before = thumbnailTestPixels(picture.get());
            YIntRect written =
                HVGLMultiViewerThumbnail::scale(desktop.get(), c.content, change, picture.get());
            YSmartPtr<RFBFramebuffer> whole =
                thumbnailTestFramebuffer(c.format, c.picture.width, c.picture.height);
            HVGLMultiViewerThumbnail::scale(desktop.get(), c.content, c.content, whole.get());
            ASSERT_EQ(thumbnailTestPixels(picture.get()), thumbnailTestPixels(whole.get()));
            // What changed lies inside the rectangle said to be written (the upload's).
            std::vector<uint8_t> after = thumbnailTestPixels(picture.get());
            const size_t bytes = size_t(picture->bitmap()->bytesPerPixel());
            for (int64_t y = 0; y < c.picture.height; ++y)
                for (int64_t x = 0; x < c.picture.width; ++x) {
                    const size_t at = (size_t(y) * size_t(c.picture.width) + size_t(x)) * bytes;
                    if (std::memcmp(&before[at], &after[at], bytes) == 0) continue;
                    ASSERT_TRUE(x >= written.x && x < written.x + written.width && y >= written.y &&
                                y < written.y + written.height)
                        << "changed at " << x << ", " << y << " outside the written rectangle";
                }
        }
    }
}

TEST(HVGLMultiViewerThumbnailScale, EachPixelIsTheDesktopPixelUnderItsCentre)
{
    // Each desktop pixel holds its own position, so the picture says where it sampled.
    const int64_t W = 997, H = 613, w = 150, h = 97;
    YSmartPtr<RFBFramebuffer> desktop = thumbnailTestFramebuffer(kYBitmapFormatRGBA32, W, H);
    for (int64_t y = 0; y < H; ++y)
        for (int64_t x = 0; x < W; ++x)
            reinterpret_cast<uint32_t*>(desktop->bitmap()->pixelsOfRow(y))[x] = uint32_t(y << 16 | x);
    YSmartPtr<RFBFramebuffer> picture = thumbnailTestFramebuffer(kYBitmapFormatRGBA32, w, h);
    HVGLMultiViewerThumbnail::scale(desktop.get(), {0, 0, W, H}, {0, 0, W, H}, picture.get());
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            const uint32_t p = reinterpret_cast<const uint32_t*>(picture->bitmap()->pixelsOfRow(y))[x];
            const double centreX = (double(x) + 0.5) * double(W) / double(w),
                         centreY = (double(y) + 0.5) * double(H) / double(h);
            ASSERT_LE(std::abs(double(p & 0xFFFF) + 0.5 - centreX), 0.5) << x << ", " << y;
            ASSERT_LE(std::abs(double(p >> 16) + 0.5 - centreY), 0.5) << x << ", " << y;
        }
}

class HVGLMultiViewerThumbnailTest : public MultiViewerFixture {};

constexpr uint32_t kThumbRed = 0xFF0000FFu, kThumbGreen = 0xFF00FF00u, kThumbBlue = 0xFFFF0000u,
                   kThumbWhite = 0xFFFFFFFFu, kThumbYellow = 0xFF00FFFFu;

YSmartPtr<RFBFramebuffer> thumbnailQuadrants(int64_t width, int64_t height)
{
    YSmartPtr<RFBFramebuffer> framebuffer = thumbnailTestFramebuffer(kYBitmapFormatRGBA32, width, height);
    const int64_t w = width / 2, h = height / 2;
    framebuffer->fillRectRGBA(kThumbRed, {0, 0, w, h});
    framebuffer->fillRectRGBA(kThumbGreen, {w, 0, width - w, h});
    framebuffer->fillRectRGBA(kThumbBlue, {0, h, w, height - h});
    framebuffer->fillRectRGBA(kThumbWhite, {w, h, width - w, height - h});
    framebuffer->setComplete(true);
    return framebuffer;
}

TEST_F(HVGLMultiViewerThumbnailTest, AWideDesktopIsDrawnFromAPictureOfTheTilesSizeAndItsChangesReachTheTile)
{
    // One 300 x 260 tile at (14, 57) with its 35-point footer: a 1920 x 1080 desktop is drawn
    // 300 x 168.75, 28.125 above the footer (view rows 78.1 to 246.9 from the top).
    start(328, 367, 1);
    settle();
    YSmartPtr<RFBFramebuffer> desktop = thumbnailQuadrants(1920, 1080);
    HVGLFrameBufferLayer* layer = showDesktop(0, desktop.get());
    settle();
    YSmartPtr<RFBFramebuffer> picture = layer->picture();
    ASSERT_TRUE(picture) << "the tile draws the whole framebuffer";
    EXPECT_EQ(picture->size(), (YIntSize{300, 169}));
    ASSERT_TRUE(layer->tiledSprite()->appliedBitmap());
    EXPECT_EQ(layer->tiledSprite()->appliedBitmap()->size(), (YIntSize{300, 169}))
        << "the upload is the picture's";

    struct Probe {
        int32_t x, y;
        uint32_t rgb;
    };
    // Inside each quadrant, one pixel in from the picture's edges, and the background beyond.
    auto check = [&](const char* name, uint32_t topLeft) {
        std::vector<uint8_t> pixels = readBack();
        writeReadBack(name, pixels, viewWidth, viewHeight);
        for (Probe p : {Probe{50, 100, topLeft}, Probe{250, 100, 0x00FF00}, Probe{50, 220, 0x0000FF},
                        Probe{250, 220, 0xFFFFFF}, Probe{15, 80, topLeft}, Probe{312, 80, 0x00FF00},
                        Probe{15, 245, 0x0000FF}, Probe{312, 245, 0xFFFFFF}, Probe{163, 161, topLeft},
                        Probe{164, 164, 0xFFFFFF}, Probe{150, 72, 0}, Probe{150, 252, 0}, Probe{8, 160, 0},
                        Probe{320, 160, 0}})
            EXPECT_EQ(viewPixel(pixels, p.x, p.y), p.rgb) << name << " at " << p.x << ", " << p.y;
    };
    check("multiviewer-thumbnail-wide-desktop", 0xFF0000);

    // The session paints the top-left quadrant: the change is scaled off the drawing thread and
    // shows in the tile; the framebuffer's change was taken, as the session waits for.
    desktop->fillRectRGBA(kThumbYellow, {0, 0, 960, 540});
    desktop->addDirtyRect({0, 0, 960, 540});
    frames(2);
    drawScaledPictures();
    EXPECT_FALSE(desktop->hasDirtyRect());
    EXPECT_EQ(layer->picture(), picture) << "the same picture, changed";
    check("multiviewer-thumbnail-changed", 0xFFFF00);
}

TEST_F(HVGLMultiViewerThumbnailTest, ADesktopDrawnAtNearlyItsOwnSizeShowsTheFramebufferItself)
{
    start(328, 367, 1);
    settle();
    // 1920 x 1080 first, then the session's screen becomes 320 x 200, drawn at 0.9375: the tile
    // goes back to the framebuffer itself, all of it, and pictures come back with a wide screen.
    YSmartPtr<RFBFramebuffer> desktop = thumbnailQuadrants(1920, 1080);
    HVGLFrameBufferLayer* layer = showDesktop(0, desktop.get());
    settle();
    ASSERT_TRUE(layer->picture());
    {
        std::lock_guard<HVGLFrameBufferLayer> session(*layer);
        desktop->setPhysicalSize(320, 200);
        desktop->fillRectRGBA(kThumbGreen, {0, 0, 320, 200});
        desktop->addDirtyRect({0, 0, 320, 200});
        layer->setContentRect({0, 0, 320, 200});
        layer->setFrameRect({0, 0, 320, 200});
    }
    renderer->rendererForItem(0)->setDesktopRect({0, 0, 320, 200});
    settle();
    EXPECT_FALSE(layer->picture());
    EXPECT_EQ(layer->tiledSprite()->appliedBitmap(), desktop->bitmap());
    std::vector<uint8_t> pixels = readBack();
    writeReadBack("multiviewer-thumbnail-own-size", pixels, viewWidth, viewHeight);
    // Drawn 300 x 187.5 in the 300 x 225 area: view rows 68.75 to 256.25 from the top.
    for (int32_t x : {16, 164, 312})
        for (int32_t y : {71, 160, 254})
            EXPECT_EQ(viewPixel(pixels, x, y), 0x00FF00u) << x << ", " << y;
}

} // namespace
