/*
 * Draws raw video frames through the sprite on a live OpenGL context and checks the pixels that
 * come back. Helpers make or wrap the bytes as samples, the fixture's show() draws one and returns
 * the view, and compareWithNumpy() works the same conversion apart from the shader. Tests with a
 * flat grey frame check fixed numbers instead. The sprite's mode, effect key and texture names are
 * checked beside the pixels, since a right picture alone would not show which path drew it.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/YGLYUVVideoSprite.h"

#include "ZoduDideruz/GLToolkit/OpenGL/GLSceneTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLRenderTree.h"

#include "ZoduDideruz/Bitmap/YColor.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaTypeConstants.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include "Tests/Support/ExternalTool.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdio>

using namespace halvane::test;

namespace {

// One frame of ffmpeg's test picture in the pixel format, as raw bytes.
std::vector<uint8_t> ffmpegFrame(const char* pixelFormat, int width, int height)
{
    // The last "-" sends the raw frame to standard output, where the pipe reads it. With rate 1
    // and one frame the output is a single picture with no header, so its size follows from the
    // pixel format alone.
    std::string command = "ffmpeg -loglevel error -f lavfi -i testsrc=size=" + std::to_string(width) + "x" +
                          std::to_string(height) + ":rate=1 -frames:v 1 -pix_fmt " + pixelFormat + " -f rawvideo -";
    std::vector<uint8_t> bytes;
    // If the pipe does not open or the tool fails, the result is empty or short. The caller has to
    // check the size before using the bytes.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        uint8_t buffer[65536];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
        pclose(pipe);
    }
    return bytes;
}

// An in-memory sample: NV12 with the chroma plane right after the luma, or packed 4:2:2.
YSmartPtr<YMediaSample> nv12Sample(const std::vector<uint8_t>& bytes, int32_t width, int32_t height)
{
    YSmartPtr<YMutableMediaType> type = YMutableMediaType::videoType(kYMediaFormatNV12);
    type->setIntAttribute(kYMediaAttributeWidth, width);
    type->setIntAttribute(kYMediaAttributeHeight, height);
    type->setIntAttribute(kYMediaAttributeYOffset, 0);
    type->setIntAttribute(kYMediaAttributeYPitch, width);
    // Offsets count bytes from the start of the sample, so the chroma begins right where width *
    // height luma bytes end.
    type->setIntAttribute(kYMediaAttributeUVOffset, width * height);
    // The chroma pitch counts Cb Cr pairs, not bytes. For a width of 64 it is 32, which stands for
    // a row of 64 bytes.
    type->setIntAttribute(kYMediaAttributeUVPitch, width / 2);
    return YMediaSample::sampleWithBytes(type.get(), bytes.data(), bytes.size(), 0, nullptr, 0);
}

// Two pixels share four bytes here, so a row takes width * 2 bytes, and this pitch, unlike the
// chroma pitch above, is in bytes. The width must be even for the pairs to come out whole.
YSmartPtr<YMediaSample> packedSample(const std::vector<uint8_t>& bytes, int32_t width, int32_t height)
{
    YSmartPtr<YMutableMediaType> type = YMutableMediaType::videoType(kYMediaFormat2VUY);
    type->setIntAttribute(kYMediaAttributeWidth, width);
    type->setIntAttribute(kYMediaAttributeHeight, height);
    type->setIntAttribute(kYMediaAttributePitch, width * 2);
    return YMediaSample::sampleWithBytes(type.get(), bytes.data(), bytes.size(), 0, nullptr, 0);
}

// numpy's working of the conversion at each view pixel's sample point, compared with the
// read-back (rows from the bottom) within 2. argv[1] holds the frame, then the read-back.
std::string compareWithNumpy(const std::vector<uint8_t>& frame, const std::vector<uint8_t>& pixels,
                             const char* layout, int width, int height, YIntRect rect, int viewWidth,
                             int viewHeight)
{
    // Both pictures travel as one block of bytes. The script works out the frame's size from the
    // layout and the dimensions and splits there, so a frame of another length would shift the
    // read-back.
    std::vector<uint8_t> bytes = frame;
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    char header[512];
    // Writes the sizes as one Python assignment ahead of the script. The casts make the
    // rectangle's fields match %lld whatever integer type they have.
    snprintf(header, sizeof header,
             "layout, W, H, rx, ry, rw, rh, VW, VH = \"%s\", %d, %d, %lld, %lld, %lld, %lld, %d, %d\n", layout, width,
             height, (long long)rect.x, (long long)rect.y, (long long)rect.width, (long long)rect.height, viewWidth,
             viewHeight);
    // Each view pixel is sampled at its centre: with rx 960, rw 960 and a view 64 wide, pixel 0
    // reads texel floor(960 + 0.5 * 15) = 967. Halving that index picks the chroma pair, 483. The
    // [::-1] turns the bottom-up read-back over, so row 0 is the top in both pictures. The result
    // is "ok" or a line naming the first pixel that is off, which the test then prints.
    std::string script = std::string("import sys\nimport numpy as np\n") + header + R"(
data = np.frombuffer(open(sys.argv[1], "rb").read(), dtype=np.uint8)
size = W * H * 2 if layout == "uyvy" else W * H + (W // 2) * (H // 2) * 2
frame, got = data[:size], data[size:].reshape(VH, VW, 4)[::-1]
px = np.floor(rx + (np.arange(VW) + 0.5) * rw / VW).astype(int)
py = np.floor(ry + (np.arange(VH) + 0.5) * rh / VH).astype(int)
X, Y = np.meshgrid(px, py)
if layout == "uyvy":
    p = frame.reshape(H, W // 2, 4).astype(float) / 255
    t = p[Y, X // 2]
    y = np.where(X % 2 == 0, t[..., 1], t[..., 3])
    cb, cr = t[..., 0], t[..., 2]
else:
    luma = frame[:W * H].reshape(H, W).astype(float) / 255
    uv = frame[W * H:].reshape(H // 2, W // 2, 2).astype(float) / 255
    y = luma[Y, X]
    cb, cr = uv[Y // 2, X // 2, 0], uv[Y // 2, X // 2, 1]
cb, cr = cb - 0.5, cr - 0.5
rgb = np.stack([y + 1.57481 * cr, y - 0.18732 * cb - 0.46813 * cr, y + 1.8556 * cb], axis=-1)
want = np.clip(np.round(rgb * 255), 0, 255)
diff = np.abs(want - got[..., :3].astype(float))
bad = np.argwhere(diff.max(axis=-1) > 2)
print("ok" if len(bad) == 0 else "%d pixels off, first at (x, y from the top) %s: got %s, numpy %s" % (
    len(bad), bad[0][::-1], got[tuple(bad[0])][:3], want[tuple(bad[0])]))
)";
    return trimmed(runPython(script, bytes));
}

// Gives each test its own scene: a tree cleared to opaque black with one video sprite that fills
// the view. As the sprite covers the view exactly, a view pixel maps straight to a point in the
// video rectangle, which compareWithNumpy() relies on.
class YGLYUVVideoSpriteOpenGLTest : public SceneFixture {
protected:
    void SetUp() override
    {
        // Must come first, as the manager used below is the fixture's.
        SceneFixture::SetUp();
        tree = YGLRenderTree::create(manager.get());
        tree->setFrame({0, 0, kWidth, kHeight});
        tree->setClearColor(YColor::colorWithRGBA(0, 0, 0, 255).get());
        manager->addRenderer(tree.get());
        // The sprite is made through the base class, so the cast also checks that this context
        // yields the YUV class. The assertion stops the test before a null sprite is used.
        sprite = YCast<YGLYUVVideoSprite>(YGLVideoSprite::create(manager.get(), manager->context()).get());
        ASSERT_TRUE(sprite);
        sprite->setFrame({0, 0, kWidth, kHeight});
        tree->addChild(sprite.get());
    }
    // The sample drawn: one frame applies it, the next shows it.
    std::vector<uint8_t> show(YMediaSample* sample, YIntRect rect)
    {
        // Rectangle and sample are both set before the first frame, so the picture read back after
        // the second frame has both.
        sprite->setVideoRect(rect);
        sprite->setSample(sample);
        frame();
        frame();
        return sceneReadBack();
    }

    YSmartPtr<YGLRenderTree> tree;
    YSmartPtr<YGLYUVVideoSprite> sprite;
};

TEST_F(YGLYUVVideoSpriteOpenGLTest, FfmpegsTestPictureInBothLayoutsReadsBackAsNumpyConvertsIt)
{
    HALVANE_REQUIRE_TOOL("ffmpeg");
    std::vector<uint8_t> nv12 = ffmpegFrame("nv12", kWidth, kHeight);
    std::vector<uint8_t> uyvy = ffmpegFrame("uyvy422", kWidth, kHeight);
    // Guards against a missing or cut-off frame. NV12 has a byte of luma per pixel and a quarter
    // as many chroma pairs: 64 × 48 would give 3072 + 1536 = 4608 bytes. Packed 4:2:2 has two
    // bytes per pixel, so 6144.
    ASSERT_EQ(nv12.size(), size_t(kWidth * kHeight * 3 / 2));
    ASSERT_EQ(uyvy.size(), size_t(kWidth * kHeight * 2));
    const YIntRect whole{0, 0, kWidth, kHeight};

    std::vector<uint8_t> pixels = show(nv12Sample(nv12, kWidth, kHeight).get(), whole);
    EXPECT_EQ(sprite->mode(), 2);
    EXPECT_EQ(sprite->effectKey(), YGLYUVVideoSprite::kBiPlanarEffect);
    writeReadBack("video-nv12-testsrc", pixels, kWidth, kHeight);
    EXPECT_EQ(compareWithNumpy(nv12, pixels, "nv12", kWidth, kHeight, whole, kWidth, kHeight), "ok");

    // Packed after bi-planar: the old mode's names go to the drawing thread's release queue.
    uint32_t luma = sprite->lumaTexture();
    pixels = show(packedSample(uyvy, kWidth, kHeight).get(), whole);
    EXPECT_EQ(sprite->mode(), 1);
    EXPECT_EQ(sprite->effectKey(), YGLYUVVideoSprite::kPackedEffect);
    EXPECT_EQ(sprite->lumaTexture(), 0u);
    // The name was saved before the switch, because the sprite's own is 0 by now. glIsTexture
    // turning false shows that the texture was really deleted, not merely forgotten by the sprite.
    EXPECT_FALSE(glIsTexture(luma));
    writeReadBack("video-uyvy-testsrc", pixels, kWidth, kHeight);
    EXPECT_EQ(compareWithNumpy(uyvy, pixels, "uyvy", kWidth, kHeight, whole, kWidth, kHeight), "ok");
}

TEST_F(YGLYUVVideoSpriteOpenGLTest, TheVideoRectanglePicksThePartOfTheFrameInTexels)
{
    // 1920 × 1080 with a luma that differs from texel to texel and grey chroma.
    const int32_t W = 1920, H = 1080;
    // Filling with 128 sets the chroma; the loop then overwrites the luma only.
    std::vector<uint8_t> frameBytes(size_t(W) * H * 3 / 2, 128);
    // Neighbouring texels differ by 5 across and 3 down, or by far more where the value wraps at
    // 256. Both exceed the tolerance of 2, so sampling one texel off fails the comparison.
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            frameBytes[size_t(y) * W + size_t(x)] = uint8_t((x * 5 + y * 3) % 256);
    YSmartPtr<YMediaSample> sample = nv12Sample(frameBytes, W, H);
    // The second rectangle is the lower right quarter. Its first texel has luma (4800 + 1620) %
    // 256 = 20 where the whole frame starts with 0, so a rectangle that was ignored would show.
    for (YIntRect rect : {YIntRect{0, 0, W, H}, YIntRect{960, 540, 960, 540}}) {
        std::vector<uint8_t> pixels = show(sample.get(), rect);
        EXPECT_EQ(compareWithNumpy(frameBytes, pixels, "nv12", W, H, rect, kWidth, kHeight), "ok")
            << rect.x << ", " << rect.y;
    }
}

TEST_F(YGLYUVVideoSpriteOpenGLTest, GreyOddWidthsAndAnAlphaPlaneReplacingTheAlpha)
{
    // Y 0.5 with chroma 0.5 is grey; a width of 63 gives a chroma plane 31 wide.
    const int32_t W = 63, H = 48;
    // Chroma sizes round down: 63 * 48 = 3024 luma bytes, then 31 * 24 pairs = 1488 bytes, 4512 in
    // all.
    std::vector<uint8_t> bytes(size_t(W) * H + size_t(W / 2) * (H / 2) * 2, 128);
    YSmartPtr<YMutableMediaType> type = YMutableMediaType::videoType(kYMediaFormatNV12);
    type->setIntAttribute(kYMediaAttributeWidth, W);
    type->setIntAttribute(kYMediaAttributeHeight, H);
    type->setIntAttribute(kYMediaAttributeYPitch, W);
    type->setIntAttribute(kYMediaAttributeUVOffset, W * H);
    type->setIntAttribute(kYMediaAttributeUVPitch, W / 2);
    std::vector<uint8_t> pixels =
        show(YMediaSample::sampleWithBytes(type.get(), bytes.data(), bytes.size(), 0, nullptr, 0).get(), {0, 0, W, H});
    // Asks OpenGL itself for the size of the uploaded texture, which needs the context to be
    // current on this thread.
    GLint chromaWidth = 0, chromaHeight = 0;
    glBindTexture(GL_TEXTURE_RECTANGLE, sprite->chromaTexture());
    glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE, 0, GL_TEXTURE_WIDTH, &chromaWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE, 0, GL_TEXTURE_HEIGHT, &chromaHeight);
    EXPECT_EQ(chromaWidth, 31);
    EXPECT_EQ(chromaHeight, 24);
    // The last corner matters most: luma column 62 halves to chroma column 31, while the texture
    // has only 0 to 30, and the colour there must still be grey. The tolerance of 1 is needed
    // because 128 / 255 lies slightly above 0.5: red comes to about 128.8 and reads back as 129.
    for (Pixel p : {pixelAt(pixels, 0, 0), pixelAt(pixels, 40, 30), pixelAt(pixels, kWidth - 1, kHeight - 1)})
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p[size_t(c)], 128, 1);

    // The plane's alpha in place of the sprite's: opaque on the left half, clear on the right.
    std::vector<uint8_t> plane(size_t(kWidth) * kHeight * 4, 255);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = kWidth / 2; x < kWidth; ++x)
            plane[(size_t(y) * kWidth + size_t(x)) * 4 + 3] = 0;
    // The switch is a submitted property, so a frame runs to apply it before the plane is handed
    // over directly.
    sprite->setAlphaPlane(true);
    frame();
    ASSERT_EQ(sprite->setAlphaPlaneNonatomic(plane.data(), {kWidth, kHeight}, 0, kWidth * 4, false), 0);
    EXPECT_EQ(sprite->alphaPlaneSizeNonatomic(), (YIntSize{kWidth, kHeight}));
    pixels = show(YMediaSample::sampleWithBytes(type.get(), bytes.data(), bytes.size(), 0, nullptr, 0).get(),
                  {0, 0, W, H});
    EXPECT_EQ(sprite->effectKey(), YGLYUVVideoSprite::kBiPlanarAlphaEffect);
    writeReadBack("video-alpha-plane", pixels, kWidth, kHeight);
    EXPECT_NEAR(pixelAt(pixels, 10, 20)[0], 128, 1);
    EXPECT_EQ(pixelAt(pixels, 10, 20)[3], 255);
    // The tree clears to alpha 255, so a 0 here can only have been written by the sprite.
    EXPECT_EQ(pixelAt(pixels, 50, 20)[3], 0);
}

TEST_F(YGLYUVVideoSpriteOpenGLTest, FramesWhosePlanesDoNotFitAreDroppedAndTheLastPictureStays)
{
    std::vector<uint8_t> grey(size_t(kWidth) * kHeight * 3 / 2, 128);
    // The reference picture. A dropped frame must leave the view equal to it byte for byte.
    std::vector<uint8_t> before = show(nv12Sample(grey, kWidth, kHeight).get(), {0, 0, kWidth, kHeight});
    uint32_t luma = sprite->lumaTexture();
    struct Case {
        const char* what;
        int32_t format, width, height, yPitch, uvOffset, uvPitch, pitch;
        size_t length;
    };
    const int32_t W = kWidth, H = kHeight;
    // Enough bytes for a well-formed NV12 frame of this size; the cases change the layout around
    // it or, in one, the length.
    const size_t full = size_t(W) * H * 3 / 2;
    const Case cases[] = {
        {"chroma offset past the bytes", kYMediaFormatNV12, W, H, W, W * H + 1, W / 2, 0, full},
        {"luma pitch shorter than a row", kYMediaFormatNV12, W, H, W - 1, W * H, W / 2, 0, full},
        {"luma pitch past the bytes", kYMediaFormatNV12, W, H, W * 2, W * H, W / 2, 0, full},
        {"chroma pitch past the bytes", kYMediaFormatNV12, W, H, W, W * H, W, 0, full},
        {"bytes cut short", kYMediaFormatNV12, W, H, W, W * H, W / 2, 0, full - 1},
        {"zero width", kYMediaFormatNV12, 0, H, W, W * H, W / 2, 0, full},
        {"negative height", kYMediaFormatNV12, W, -H, W, W * H, W / 2, 0, full},
        {"packed, odd width", kYMediaFormat2VUY, W - 1, H, 0, 0, 0, W * 2, full},
        {"packed pitch past the bytes", kYMediaFormat2VUY, W, H, 0, 0, 0, W * 4, full},
        {"an unknown format", 999, W, H, W, W * H, W / 2, W * 2, full},
    };
    for (const Case& c : cases) {
        YSmartPtr<YMutableMediaType> type = YMutableMediaType::videoType(c.format);
        type->setIntAttribute(kYMediaAttributeWidth, c.width);
        type->setIntAttribute(kYMediaAttributeHeight, c.height);
        type->setIntAttribute(kYMediaAttributeYPitch, c.yPitch);
        type->setIntAttribute(kYMediaAttributeUVOffset, c.uvOffset);
        type->setIntAttribute(kYMediaAttributeUVPitch, c.uvPitch);
        type->setIntAttribute(kYMediaAttributePitch, c.pitch);
        // Bytes of another colour, so a frame that got through would show.
        std::vector<uint8_t> bytes(c.length, 30);
        std::vector<uint8_t> after =
            show(YMediaSample::sampleWithBytes(type.get(), bytes.data(), bytes.size(), 0, nullptr, 0).get(),
                 {0, 0, kWidth, kHeight});
        EXPECT_EQ(after, before) << c.what;
        // A dropped packed frame must not switch the mode either: that would release the textures
        // the last picture is drawn from. The unchanged luma name shows that they were kept.
        EXPECT_EQ(sprite->mode(), 2) << c.what;
        EXPECT_EQ(sprite->lumaTexture(), luma) << c.what;
    }
}

TEST_F(YGLYUVVideoSpriteOpenGLTest, ASampleBeforeTheContextIsReadyIsShownOnceItIs)
{
    // A manager with no context yet, apart from the fixture's. It is declared first, so it is the
    // last of these locals to go.
    YSmartPtr<YGLRenderManager> unbound = YGLRenderManager::create();
    YSmartPtr<YGLYUVVideoSprite> early = YCast<YGLYUVVideoSprite>(YGLYUVVideoSprite::create());
    early->setDefaultsFromRenderManager(unbound.get());
    std::vector<uint8_t> grey(size_t(kWidth) * kHeight * 3 / 2, 128);
    early->setSampleNonatomic(nv12Sample(grey, kWidth, kHeight).get());
    // With no context nothing can be uploaded, so the sprite only holds the sample and still has
    // nothing to show.
    EXPECT_EQ(early->mode(), 0);

    unbound->bindContext(context.get());
    ASSERT_TRUE(unbound->stateManager());
    unbound->stateManager()->setViewPort(0, 0, kWidth, kHeight, false);
    YSmartPtr<YGLRenderTree> lateTree = YGLRenderTree::create(unbound.get());
    lateTree->setFrame({0, 0, kWidth, kHeight});
    lateTree->setClearColor(YColor::colorWithRGBA(0, 0, 0, 255).get());
    unbound->addRenderer(lateTree.get());
    early->setFrame({0, 0, kWidth, kHeight});
    early->setVideoRect({0, 0, kWidth, kHeight});
    lateTree->addChild(early.get());
    // Draws and reads back through this test's own manager, since the fixture's helpers work on
    // the other scene.
    auto drawn = [&] {
        pumpPending();
        unbound->setNeedsRedraw();
        unbound->renderFrame();
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
        unbound->stateManager()->readPixels(0, 0, kWidth, kHeight, pixels.data(), 0);
        return pixelAt(pixels, 20, 20);
    };
    // The first draw hands the held sample on; the one after shows it.
    EXPECT_EQ(drawn()[0], 0);
    EXPECT_NEAR(drawn()[0], 128, 1);
    EXPECT_EQ(early->mode(), 2);
    // The manager is stopped and the pending work run while the tree and sprite are still alive.
    unbound->stop();
    pumpPending();
}

} // namespace
