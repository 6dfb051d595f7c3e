// The graphics pipeline's codec dispatch: planar and RemoteFX data from the stack's encoders,
// AVC420 from OpenH264's encoder, hand-made ClearCodec and alpha bitmaps, each decoded into the
// surface at the command's place and shown; failures by codec (1359, or logged and ignored);
// unknown codecs; the statistics name of the last codec.

#include "RDP/channels/RDPGFXScreenTestSupport.h"

#include "RDP/codec/H264.h"
#include "RDP/codec/ImageCopy.h"
#include "RDP/codec/Planar.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdp::RDPGFXPaintedRect;
using halvane::test::rdp::RDPGFXScreenTest;
using Bytes = std::vector<uint8_t>;
using Painted = std::vector<RDPGFXPaintedRect>;

// Sends hand-built commands through SurfaceCommand and checks three results: the status, the
// surface's pixels and the rectangles painted on the desktop. SetUp starts a 96 x 80 desktop and
// maps surface 1, of the same size, at its origin, so surface and painted coordinates are equal.
// The command helper serves codecs whose payload is plain bytes; the AVC420 test fills its own
// command because its payload is a separate structure. A test that checks painted more than once
// calls clearPaints in between, since the list accumulates.
class RDPGFXClientContextCodecsTest : public RDPGFXScreenTest {
protected:
    void SetUp() override
    {
        RDPGFXScreenTest::SetUp();
        start(96, 80);
        ASSERT_EQ(resetGraphics(96, 80), 0u);
        target = create(1, 96, 80, 0x21);
        ASSERT_EQ(context->MapSurfaceToOutput({1, 0, 0, 0}), 0u);
    }
    // The right and bottom edges are exclusive. The command only points at the bytes, so data has
    // to outlive the call, which it does as the caller's argument.
    uint32_t command(uint32_t codec, const Bytes& data, uint32_t left, uint32_t top, uint32_t width, uint32_t height)
    {
        RDPGFXSurfaceCommand c;
        c.surfaceId = 1;
        c.codecId = codec;
        c.left = left;
        c.top = top;
        c.right = left + width;
        c.bottom = top + height;
        c.width = width;
        c.height = height;
        c.length = uint32_t(data.size());
        c.data = data.data();
        return context->SurfaceCommand(c);
    }
    // The surface's pixels of a rectangle, 4 bytes each, row by row.
    Bytes surfacePixels(uint32_t left, uint32_t top, uint32_t width, uint32_t height) const
    {
        Bytes out;
        for (uint32_t y = top; y < top + height; ++y) {
            const uint8_t* row = target->pixelsAt(left, y);
            out.insert(out.end(), row, row + width * 4);
        }
        return out;
    }
    // Forces the fourth byte of each pixel to 0xFF. Applied to both sides of a comparison, it
    // limits the check to the three colour bytes.
    static Bytes opaque(Bytes pixels)
    {
        for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0xFF;
        return pixels;
    }
    RDPGFXSurface* target = nullptr;
};

TEST_F(RDPGFXClientContextCodecsTest, PlanarFromTheEncoderLandsAtTheCommandsPlace)
{
    const uint32_t w = 20, h = 12;
    const Bytes picture = opaque(halvane::test::patternBytes(w * h * 4, 7));
    BITMAP_PLANAR_CONTEXT* encoder = hrdp_bitmap_planar_context_new(0x10 | 0x20, w, h);
    ASSERT_TRUE(encoder);
    // The encoder lists planes bottom-up, as bitmap updates want; the pipeline's streams are
    // top-down, so it is given the picture upside down.
    Bytes flipped;
    for (uint32_t y = h; y-- > 0;) flipped.insert(flipped.end(), &picture[y * w * 4], &picture[(y + 1) * w * 4]);
    uint32_t size = 0;
    uint8_t* stream =
        hrdp_bitmap_compress_planar(encoder, flipped.data(), HRDP_PIXEL_FORMAT_XRGB32, w, h, int32_t(w * 4), nullptr, &size);
    hrdp_bitmap_planar_context_free(encoder);
    ASSERT_TRUE(stream);
    // The bytes are copied so that the encoder's buffer can be freed at once, while the copy
    // serves the three commands below.
    const Bytes data(stream, stream + size);
    std::free(stream);
    ASSERT_EQ(command(0x000A, data, 30, 40, w, h), 0u);
    EXPECT_EQ(opaque(surfacePixels(30, 40, w, h)), picture);
    EXPECT_EQ(painted, (Painted{{30, 40, int32_t(w), int32_t(h)}}));
    // The first picture byte goes into the highest of the three positions, which checks that the
    // colour order survives the trip from surface to desktop.
    EXPECT_EQ(screenBGR(30, 40), uint32_t(picture[0]) << 16 | uint32_t(picture[1]) << 8 | picture[2]);
    EXPECT_STREQ(RDPGFXClientContext::codecName(context->lastCodecId()), "planar");

    LogCapture log;
    // Only the first three bytes of the stream are sent, so the rectangle fits but the decoder
    // fails, and that failure comes back as 1359.
    EXPECT_EQ(command(0x000A, Bytes(data.begin(), data.begin() + 3), 30, 40, w, h), 1359u);
    EXPECT_TRUE(log.contains("HRDP.GFX", kYLogLevelDebug, "planar_decompress failure: -1"));
    // 90 + 20 is 110, past the width of 96, so the bounds test answers 13 before the planar
    // decoder runs.
    EXPECT_EQ(command(0x000A, data, 90, 40, w, h), 13u) << "past the surface's right edge";
}

TEST_F(RDPGFXClientContextCodecsTest, ARemoteFXRectangleInsideATileCopiesFromItsOwnColumn)
{
    const int w = 64, h = 64;
    const Bytes picture = opaque(halvane::test::patternBytes(size_t(w) * h * 4, 3));
    // Given as x, y, width and height, so it covers tile columns 10 to 39 and rows 4 to 19.
    const RFX_RECT rect{10, 4, 30, 16};
    const Bytes stream = halvane::test::rdp::remoteFxStream(picture, w, h, &rect, 1);
    ASSERT_FALSE(stream.empty());
    // RemoteFX is lossy, so the expected pixels come from decoding the same stream and not from
    // the picture itself.
    const Bytes decoded = halvane::test::rdp::remoteFxDecoded(stream, w, h);
    // At (5, 3) the rectangle lands on surface columns 15 to 44 and rows 7 to 22. Row y is
    // compared with tile row 4 + y from column 10; a copy that always began at the tile's column 0
    // would fail here.
    ASSERT_EQ(command(0x0003, stream, 5, 3, 64, 64), 0u);
    for (int y = 0; y < 16; ++y)
        ASSERT_EQ(surfacePixels(5 + 10, uint32_t(3 + 4 + y), 30, 1),
                  Bytes(&decoded[(size_t(4 + y) * w + 10) * 4], &decoded[(size_t(4 + y) * w + 40) * 4]))
            << "row " << y;
    // This pixel lies inside the tile but outside the rectangle, so it still holds the zeros the
    // surface started with.
    EXPECT_EQ(surfacePixels(5 + 9, 3 + 4, 1, 1), Bytes(4, 0)) << "left of the rectangle";
    EXPECT_EQ(surfacePixels(5 + 10, 3 + 3, 1, 1), Bytes(4, 0)) << "above it";
    EXPECT_EQ(painted, (Painted{{15, 7, 30, 16}}));

    // Tiles and rectangles reaching past the surface are cut at its edge; a destination that
    // does not fit is refused.
    clearPaints();
    // The command's rectangle just fits, ending at 96 and 80, while the 64 x 64 tile reaches far
    // beyond it. The rectangle starts at 80 + 10 = 90 and 70 + 4 = 74, which leaves 6 x 6 pixels
    // before the surface's edges.
    ASSERT_EQ(command(0x0003, stream, 80, 70, 16, 10), 0u);
    EXPECT_EQ(painted, (Painted{{90, 74, 6, 6}}));
    // The same stream is refused once the command itself claims 64 x 64, since 80 + 64 is 144.
    EXPECT_EQ(command(0x0003, stream, 80, 70, 64, 64), 13u);

    LogCapture log;
    // A block whose length runs past the data.
    EXPECT_EQ(command(0x0003, Bytes{0xC0, 0xCC, 0x40, 0, 0, 0, 1, 2}, 0, 0, 64, 64), 1359u);
    EXPECT_TRUE(log.contains("HRDP.GFX", kYLogLevelDebug, "Failed to process RemoteFX message"));
}

TEST_F(RDPGFXClientContextCodecsTest, AVC420FromOpenH264DecodesItsRectangles)
{
    const uint32_t w = 96, h = 80;
    Bytes picture(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = &picture[(size_t(y) * w + x) * 4];
            // The ramps stay within a byte over the whole picture: at most 95 * 2 = 190 and 79 * 3
            // = 237, and from 49 to 223 for the third. No value wraps, so there are no sharp jumps
            // for the lossy encoder to blur.
            p[0] = uint8_t(x * 2), p[1] = uint8_t(y * 3), p[2] = uint8_t(128 + x - y), p[3] = 0xFF;
        }
    H264_CONTEXT* encoder = h264_context_new(1);
    ASSERT_TRUE(encoder);
    ASSERT_EQ(h264_context_reset(encoder, w, h), 1);
    uint8_t* bits = nullptr;
    uint32_t length = 0;
    ASSERT_GT(avc420_compress(encoder, picture.data(), HRDP_PIXEL_FORMAT_XRGB32, w * 4, w, h, &bits, &length), 0);
    // Copied before the encoder is freed on the next line, so nothing later reads through bits.
    const Bytes stream(bits, bits + length);
    h264_context_free(encoder);

    RDPGFXH264Bitstream avc;
    avc.meta.numRegionRects = 1;
    // These are edges, not sizes: left 8, top 8, right 40, bottom 24 is an area of 32 x 16, which
    // is how it appears in painted.
    avc.meta.regionRects = {{8, 8, 40, 24}};
    avc.meta.quantQualityVals = {{22, 100, 22, 0, 0}};
    avc.data = stream.data();
    avc.length = uint32_t(stream.size());
    RDPGFXSurfaceCommand c;
    c.surfaceId = 1;
    c.codecId = 0x000B;
    c.right = c.width = w;
    c.bottom = c.height = h;
    c.avc420 = &avc;
    ASSERT_EQ(context->SurfaceCommand(c), 0u);
    EXPECT_EQ(painted, (Painted{{8, 8, 32, 16}}));
    // Lossy, but close to the picture inside the rectangle; untouched outside it.
    int64_t difference = 0;
    for (uint32_t y = 8; y < 24; ++y)
        for (uint32_t x = 8; x < 40; ++x)
            for (int i = 0; i < 3; ++i) difference += std::abs(target->pixelsAt(x, y)[i] - picture[(y * w + x) * 4 + i]);
    // The sum covers 32 * 16 * 3 = 1536 colour bytes. An average below 12 after integer division
    // means a total under 18432.
    EXPECT_LT(difference / (32 * 16 * 3), 12);
    EXPECT_EQ(surfacePixels(7, 8, 1, 1), Bytes(4, 0));

    // A broken stream is logged and leaves the old pixels.
    LogCapture log;
    const Bytes before = surfacePixels(8, 8, 32, 16);
    const Bytes junk{0, 0, 0, 1, 0x65, 0xFF, 0x00, 0x12};
    avc.data = junk.data();
    avc.length = uint32_t(junk.size());
    // The second rectangle ends at column 100 of a 96 wide surface, so this update mixes one that
    // fits with one that does not.
    avc.meta.regionRects = {{8, 8, 40, 24}, {90, 0, 100, 10}};
    // A failed decode still answers 0, so the log line is the only sign of it.
    EXPECT_EQ(context->SurfaceCommand(c), 0u);
    EXPECT_TRUE(log.contains("HRDP.GFX", kYLogLevelDebug, "avc420_decompress failure"));
    EXPECT_EQ(surfacePixels(8, 8, 32, 16), before);
    EXPECT_STREQ(RDPGFXClientContext::codecName(context->lastCodecId()), "avc420");
}

TEST_F(RDPGFXClientContextCodecsTest, ClearCodecAndAlphaBitmaps)
{
    // ClearCodec: glyph flags, sequence number, the three layer sizes, one residual run of 8 pixels.
    const Bytes clear{0x00, 0x00, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x11, 0x22, 0x33, 8};
    // The rectangle of 4 x 2 is 8 pixels, exactly the length of the single run.
    ASSERT_EQ(command(0x0008, clear, 2, 3, 4, 2), 0u);
    EXPECT_EQ(surfacePixels(2, 3, 1, 1)[0], 0x11);
    // (5, 4) is the last pixel of the rectangle, so this shows that the run reached its end.
    EXPECT_EQ(surfacePixels(5, 4, 1, 1)[2], 0x33);
    EXPECT_EQ(painted, (Painted{{2, 3, 4, 2}}));
    LogCapture log;
    // Dropping the last byte removes the run's length and leaves the residual layer incomplete.
    EXPECT_EQ(command(0x0008, Bytes(clear.begin(), clear.end() - 1), 2, 3, 4, 2), 1359u);
    EXPECT_TRUE(log.contains("HRDP.GFX", kYLogLevelDebug, "clear_decompress failure"));
    EXPECT_STREQ(RDPGFXClientContext::codecName(context->lastCodecId()), "clear");

    // Alpha, uncompressed: signature "AL", compression 0, one byte a pixel.
    clearPaints();
    const Bytes alpha{0x4C, 0x41, 0, 0, 1, 2, 3, 4, 5, 6};
    ASSERT_EQ(command(0x000C, alpha, 10, 10, 3, 2), 0u);
    EXPECT_EQ(target->alphaAt(10, 10)[0], 1);
    // The six values fill the 3 x 2 rectangle row by row, so the sixth lands at (12, 11).
    EXPECT_EQ(target->alphaAt(12, 11)[0], 6);
    // One column right of the rectangle, the plane keeps its starting value of 0xFF.
    EXPECT_EQ(target->alphaAt(13, 11)[0], 0xFF);
    EXPECT_EQ(painted, (Painted{{10, 10, 3, 2}}));
    const Bytes wrongSignature{0x4C, 0x42, 0, 0, 1, 2, 3, 4, 5, 6};
    // Only the second signature byte differs. Alpha failures are ignored, so the status is 0 and
    // the value written before stays.
    EXPECT_EQ(command(0x000C, wrongSignature, 10, 10, 3, 2), 0u);
    EXPECT_TRUE(log.contains("HRDP.GFX", kYLogLevelDebug, "alpha_decompress failure: -1, ignoring update."));
    EXPECT_EQ(target->alphaAt(10, 10)[0], 1);
    // A surface without an alpha plane takes none.
    create(2, 8, 8, 0x20);
    RDPGFXSurfaceCommand c;
    c.surfaceId = 2;
    c.codecId = 0x000C;
    c.right = c.width = 3;
    c.bottom = c.height = 2;
    c.data = alpha.data();
    c.length = uint32_t(alpha.size());
    EXPECT_EQ(context->SurfaceCommand(c), 0u);
}

TEST_F(RDPGFXClientContextCodecsTest, UnknownAndMissingAreToldApart)
{
    LogCapture log;
    // An id without a decoder is no error to the caller: both this one and 0x000D return 0 and
    // differ only in the log text.
    EXPECT_EQ(command(0x0006, Bytes{1}, 0, 0, 1, 1), 0u);
    EXPECT_TRUE(log.contains("HRDP.GFX", kYLogLevelDebug, "Invalid SurfaceCommand 00000006"));
    EXPECT_EQ(command(0x000D, Bytes{1}, 0, 0, 1, 1), 0u);
    EXPECT_TRUE(log.contains("HRDP.GFX", kYLogLevelDebug, "SurfaceCommand 0000000D not implemented"));
    EXPECT_EQ(RDPGFXClientContext::codecName(0x0006), nullptr);
    // Progressive does have a decoder, so bytes it cannot decode give 1359 and not 0.
    EXPECT_EQ(command(0x0009, Bytes{1, 2, 3, 4, 5, 6, 7}, 0, 0, 1, 1), 1359u);
    EXPECT_TRUE(log.contains("HRDP.GFX", kYLogLevelDebug, "progressive_decompress failure"));
    RDPGFXSurfaceCommand missing;
    // No surface 9 was created, and the lookup comes before the codec is examined, so the codec id
    // does not matter here.
    missing.surfaceId = 9;
    EXPECT_EQ(context->SurfaceCommand(missing), 1359u);
    // Neither the ignored commands nor the failed ones may cause a repaint.
    EXPECT_TRUE(painted.empty());

    // The ids are decimal here, so 10 is the 0x000A used above. The progressive ids 9 and 13 are
    // left out because codecName has no name for them.
    const std::pair<uint32_t, const char*> names[] = {{0, "uncompressed"}, {3, "cavideo"}, {8, "clear"},
                                                       {10, "planar"},     {11, "avc420"},  {12, "alpha"},
                                                       {14, "avc444"},     {15, "avc444v2"}};
    for (const auto& [id, name] : names) EXPECT_STREQ(RDPGFXClientContext::codecName(id), name) << id;
}

} // namespace
