// H.264 updates against a second decoder: streams made by OpenH264's encoder (through the
// compressor context and in a plain run of its own) are decoded by the context and by ffmpeg,
// whose planes a Python oracle turns into pixels by the YUV conversion and, for AVC444, by the
// combination of the main and auxiliary views (Tests/RDPCodec/h264_oracle.py). Then the
// rectangle checks, a rejected stream and the full-chroma frame's life.

#include "RDP/codec/H264.h"
#include "RDP/codec/Primitives.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <wels/codec_api.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Ties each context to h264_context_free, so a failed ASSERT, which returns from the test at once,
// still releases it.
struct H264Deleter {
    void operator()(H264_CONTEXT* c) const { h264_context_free(c); }
};
using H264 = std::unique_ptr<H264_CONTEXT, H264Deleter>;

// Null comes back when the context can't be created, and a test that goes on without checking
// hands that null to the codec. The outcome of the reset is not passed on.
H264 h264Context(bool compressor, uint32_t width, uint32_t height)
{
    H264 context(h264_context_new(compressor ? 1 : 0));
    if (context) h264_context_reset(context.get(), width, height);
    return context;
}

// Gradients, a moving block and fine stripes, so both flat and detailed areas are coded.
Bytes h264Picture(uint32_t w, uint32_t h, uint32_t phase)
{
    // Four bytes a pixel with no row padding, so the stride callers pass is width * 4.
    Bytes p(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; y++)
        for (uint32_t x = 0; x < w; x++) {
            uint8_t* px = &p[(size_t(y) * w + x) * 4];
            // A 40 by 40 block that moves 6 pixels right each phase: columns 10 to 49 in phase 0,
            // 22 to 61 in phase 2. In a picture 48 rows high it is cut off at the bottom edge.
            bool block = x >= 10 + phase * 6 && x < 50 + phase * 6 && y >= 20 && y < 60;
            px[0] = uint8_t(block ? 30 : x * 255 / w);
            px[1] = uint8_t(block ? 200 : y * 255 / h);
            // Cells of 3 by 5 pixels alternate between 230 and a level that rises with the phase:
            // 40, 70, 100 for phases 0 to 2. Later frames therefore differ from earlier ones
            // outside the block too.
            px[2] = uint8_t((x / 3 + y / 5) % 2 ? 230 : 40 + phase * 30);
            px[3] = 0;
        }
    return p;
}

// Least significant byte first: 176 is appended as B0 00 00 00.
void appendU32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Returns one entry for each whitespace-separated hex word the script prints. A script that prints
// nothing gives an empty list, so callers compare the count with the number of frames before they
// index it.
std::vector<Bytes> h264Oracle(const std::string& mode, const Bytes& input)
{
    std::string script = halvane::test::sourcePath("Tests/RDPCodec/h264_oracle.py").string();
    std::istringstream lines(halvane::test::runOnBytes("/usr/bin/python3 " + script + " " + mode, input));
    std::vector<Bytes> frames;
    for (std::string hex; lines >> hex;)
        frames.push_back(halvane::test::fromHex(hex));
    return frames;
}

// The stream's bytes up to its first coded slice: parameter sets only.
Bytes h264ParameterSets(const Bytes& stream)
{
    // Looks for the start code 00 00 01 followed by a NAL unit whose type, the low five bits, is 5
    // or 1, a coded slice. The cut falls before the extra zero of a four-byte start code: for 00
    // 00 00 01 65 at offset 20 the match is at 21 and the first 20 bytes are returned. Without a
    // slice the result is empty.
    for (size_t i = 0; i + 4 < stream.size(); i++)
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1 &&
            ((stream[i + 3] & 0x1F) == 5 || (stream[i + 3] & 0x1F) == 1))
            return Bytes(stream.begin(), stream.begin() + long(i > 0 && stream[i - 1] == 0 ? i - 1 : i));
    return {};
}

// A destination picture whose bytes all start as 0x5A, so a pixel that no update has touched can
// be told from a drawn one. A fresh surface of the same size serves as the "nothing drawn"
// reference.
struct H264Surface {
    uint32_t width, height;
    Bytes pixels;
    H264Surface(uint32_t w, uint32_t h) : width(w), height(h), pixels(size_t(w) * h * 4, 0x5A) {}
    // Stream and rectangles are taken by value, so the call works on copies and one encoded frame
    // can be fed to several decoders unchanged.
    int avc420(H264_CONTEXT* context, Bytes stream, std::vector<RECTANGLE_16> rects)
    {
        return avc420_decompress(context, stream.data(), unsigned(stream.size()), pixels.data(), 0x20010888u,
                                 width * 4, width, height, rects.data(), unsigned(rects.size()));
    }
    // Whether the pixels equal `expected` (a picture of the same size) inside the rectangles and
    // `before` outside them.
    void expectUpdate(const Bytes& expected, const Bytes& before, const std::vector<RECTANGLE_16>& rects,
                      const std::string& what) const
    {
        for (uint32_t y = 0; y < height; y++)
            for (uint32_t x = 0; x < width; x++) {
                // Right and bottom are exclusive, as in the codec's rectangles: {16, 20, 64, 60}
                // covers columns 16 to 63. Overlapping rectangles do no harm, since one hit is
                // enough.
                bool inside = false;
                for (const RECTANGLE_16& r : rects)
                    inside |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                size_t at = (size_t(y) * width + x) * 4;
                const Bytes& want = inside ? expected : before;
                // All four bytes count, the unused one included. ASSERT leaves only this function
                // at the first mismatch, so one bad frame gives one message and the calling test
                // goes on.
                ASSERT_EQ(std::memcmp(&pixels[at], &want[at], 4), 0)
                    << what << " at " << x << "," << y << (inside ? " inside" : " outside");
            }
    }
};

// A plain encoder run: OpenH264's camera settings, the pictures as I420 in turn.
std::vector<Bytes> h264PlainRun(uint32_t w, uint32_t h, const std::vector<Bytes>& pictures)
{
    // Failure to create the encoder gives an empty list, which the caller's frame count check
    // turns into a test failure.
    ISVCEncoder* encoder = nullptr;
    if (WelsCreateSVCEncoder(&encoder) != 0) return {};
    SEncParamBase base{};
    base.iUsageType = CAMERA_VIDEO_REAL_TIME;
    base.fMaxFrameRate = 10;
    base.iPicWidth = int(w), base.iPicHeight = int(h);
    base.iTargetBitrate = 2000000;
    std::vector<Bytes> frames;
    // If initialisation fails the loop is skipped, but control still reaches the clean-up below.
    if (encoder->Initialize(&base) == 0) {
        // Chroma planes are half size, rounded up, so an odd width keeps its last column: 175 and
        // 176 both give 88.
        uint32_t cw = (w + 1) / 2;
        std::vector<Bytes> planes = {Bytes(size_t(w) * h), Bytes(size_t(cw) * ((h + 1) / 2)),
                                     Bytes(size_t(cw) * ((h + 1) / 2))};
        // The same three planes are refilled for each picture, and one encoder takes them in
        // order, so later frames may be predicted from earlier ones.
        for (const Bytes& picture : pictures) {
            uint8_t* dst[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
            uint32_t steps[3] = {w, cw, cw};
            prim_size_t roi{w, h};
            primitives_get()->bgrx32_to_yuv420(picture.data(), w * 4, dst, steps, &roi);
            SSourcePicture source{};
            source.iColorFormat = videoFormatI420;
            source.iPicWidth = int(w), source.iPicHeight = int(h);
            for (int i = 0; i < 3; i++)
                source.iStride[i] = int(steps[i]), source.pData[i] = dst[i];
            SFrameBSInfo info{};
            // Leaves the loop rather than the function, so that the encoder is still destroyed.
            // The list is then shorter than the pictures, which the caller checks.
            if (encoder->EncodeFrame(&source, &info) != 0) break;
            Bytes frame;
            // A layer's NAL units lie one after another in pBsBuf, and only their separate lengths
            // are given. Their sum is the layer's size. The bytes are copied out because the
            // buffer is the encoder's own.
            for (int l = 0; l < info.iLayerNum; l++) {
                size_t size = 0;
                for (int n = 0; n < info.sLayerInfo[l].iNalCount; n++)
                    size += size_t(info.sLayerInfo[l].pNalLengthInByte[n]);
                frame.insert(frame.end(), info.sLayerInfo[l].pBsBuf, info.sLayerInfo[l].pBsBuf + size);
            }
            frames.push_back(frame);
        }
    }
    // OpenH264 wants Uninitialize before the encoder is destroyed.
    encoder->Uninitialize();
    WelsDestroySVCEncoder(encoder);
    return frames;
}

// One context encodes all the pictures, so the frames form a single stream and must be decoded in
// order. It is all or nothing: if one picture fails, the list comes back empty.
std::vector<Bytes> h264CompressRun(uint32_t w, uint32_t h, const std::vector<Bytes>& pictures)
{
    H264 encoder = h264Context(true, w, h);
    std::vector<Bytes> frames;
    for (const Bytes& picture : pictures) {
        uint8_t* data = nullptr;
        uint32_t length = 0;
        if (!encoder || avc420_compress(encoder.get(), const_cast<uint8_t*>(picture.data()), 0x20010888u,
                                        w * 4, w, h, &data, &length) != 1)
            return {};
        // Copied at once, because the context is freed when this function returns and the frames
        // outlive it.
        frames.emplace_back(data, data + length);
    }
    return frames;
}

TEST(H264, Avc420MatchesTheSecondDecoder)
{
    HALVANE_REQUIRE_TOOL("python3");
    HALVANE_REQUIRE_TOOL("ffmpeg");
    // H.264 codes blocks of 16 by 16. A height of 100 isn't a multiple of 16, so the coded picture
    // has 112 rows and the last 12 must be cropped away.
    constexpr uint32_t w = 176, h = 100;
    std::vector<Bytes> pictures = {h264Picture(w, h, 0), h264Picture(w, h, 1), h264Picture(w, h, 2)};
    // One set for each frame. The first draws everything; the later two leave gaps, where the
    // pixels of earlier frames must survive.
    const std::vector<std::vector<RECTANGLE_16>> rects = {
        {{0, 0, w, h}}, {{16, 20, 64, 60}, {100, 40, w, h}}, {{0, 0, 88, 50}, {88, 50, w, h}}};
    for (const auto& [name, frames] : {std::pair{"compress", h264CompressRun(w, h, pictures)},
                                       std::pair{"plain run", h264PlainRun(w, h, pictures)}}) {
        ASSERT_EQ(frames.size(), pictures.size()) << name;
        // The oracle reads width, height and then the frames joined without lengths, so it has to
        // find the frame borders itself. The count is checked afterwards.
        Bytes input;
        appendU32(input, w), appendU32(input, h);
        for (const Bytes& f : frames)
            input.insert(input.end(), f.begin(), f.end());
        std::vector<Bytes> expected = h264Oracle("avc420", input);
        ASSERT_EQ(expected.size(), frames.size()) << name;
        // One decoder takes the whole stream, since a later frame can refer to earlier ones.
        H264 decoder = h264Context(false, w, h);
        ASSERT_TRUE(decoder);
        H264Surface surface(w, h);
        // Parameter sets alone give no picture yet: success, nothing drawn.
        ASSERT_EQ(surface.avc420(decoder.get(), h264ParameterSets(frames[0]), rects[0]), 1) << name;
        EXPECT_EQ(surface.pixels, H264Surface(w, h).pixels) << name;
        for (size_t i = 0; i < frames.size(); i++) {
            // Taken before the update, because expectUpdate needs the old pixels for the area
            // outside the rectangles.
            Bytes before = surface.pixels;
            ASSERT_EQ(surface.avc420(decoder.get(), frames[i], rects[i]), 1) << name << " frame " << i;
            surface.expectUpdate(expected[i], before, rects[i],
                                 std::string(name) + " frame " + std::to_string(i));
        }
    }
}

TEST(H264, Avc420Rectangles)
{
    constexpr uint32_t w = 64, h = 48;
    std::vector<Bytes> frames = h264CompressRun(w, h, {h264Picture(w, h, 0)});
    ASSERT_EQ(frames.size(), 1u);
    struct Case {
        const char* what;
        uint32_t surfaceWidth, surfaceHeight; // the context's and the destination's
        RECTANGLE_16 rect;
        int result;
    };
    // An edge equal to the size is allowed, since right and bottom are exclusive: 64 passes on a
    // 64 wide surface, 65 is refused. The cases with w + 32 and h + 32 use a 96 by 80 surface for
    // a 64 by 48 stream, so a right edge of 80 fits the surface yet has no decoded pixels behind
    // it.
    const std::vector<Case> cases = {
        {"right at the surface width", w, h, {32, 0, w, 16}, 1},
        {"wider than the surface", w, h, {32, 0, w + 1, 16}, -1002},
        {"below the surface", w, h, {0, 40, 8, h + 1}, -1002},
        {"left past right", w, h, {20, 0, 10, 8}, -1002},
        {"past the decoded picture", w + 32, h + 32, {0, 0, w + 16, 16}, -1002},
        {"below the decoded picture", w + 32, h + 32, {0, 0, 16, h + 1}, -1002},
        {"within the decoded picture", w + 32, h + 32, {0, 0, w, h}, 1},
    };
    // Each case gets a new decoder and surface, so what one case draws can't satisfy the check of
    // the next.
    for (const Case& c : cases) {
        H264 decoder = h264Context(false, c.surfaceWidth, c.surfaceHeight);
        H264Surface surface(c.surfaceWidth, c.surfaceHeight);
        // A good 8 by 8 rectangle goes first in every case. The picture's first byte is 0 at x =
        // 0, far from the fill value 0x5A even after lossy coding, so the check below shows
        // whether it was drawn.
        EXPECT_EQ(surface.avc420(decoder.get(), frames[0], {{0, 0, 8, 8}, c.rect}), c.result) << c.what;
        // Rectangles before a refused one stay drawn.
        EXPECT_NE(surface.pixels[0], 0x5A) << c.what;
    }
    Bytes stream = frames[0];
    H264Surface surface(w, h);
    RECTANGLE_16 rect{0, 0, 8, 8};
    EXPECT_EQ(avc420_decompress(nullptr, stream.data(), unsigned(stream.size()), surface.pixels.data(), 0,
                                w * 4, w, h, &rect, 1),
              -1001);
}

TEST(H264, RejectedStreamThenTheNextDecodes)
{
    constexpr uint32_t w = 64, h = 48;
    std::vector<Bytes> frames = h264CompressRun(w, h, {h264Picture(w, h, 0)});
    ASSERT_EQ(frames.size(), 1u);
    H264 decoder = h264Context(false, w, h);
    H264Surface surface(w, h);
    // Capture has to start before the first decode, as the records searched below come from these
    // calls.
    halvane::test::LogCapture logs;
    // Parameter sets that do not parse: nothing to draw yet, and the decoder's warning logged.
    Bytes unparsable = {0, 0, 0, 1, 0x67, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(surface.avc420(decoder.get(), unparsable, {{0, 0, w, h}}), 1);
    EXPECT_EQ(surface.pixels, H264Surface(w, h).pixels);
    // The record is recognised by its "2 - " prefix and the word SPS, so the rest of the decoder
    // library's wording is free to differ.
    bool traced = false;
    for (const auto& r : logs.records())
        traced |= r.tag == "Codec.H264" && r.level == kYLogLevelDebug && r.message.rfind("2 - ", 0) == 0 &&
                  r.message.find("SPS") != std::string::npos;
    EXPECT_TRUE(traced);
    // Parameter sets that do not parse, then a slice.
    Bytes broken = {0, 0,    0,    1,    0x67, 0x42, 0xC0, 0x1E, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0,   0,
                    1, 0x68, 0xCE, 0x38, 0x80, 0,    0,    0,    1,    0x65, 0x88, 0x84, 0x21, 0xA0};
    int result = surface.avc420(decoder.get(), broken, {{0, 0, w, h}});
    // Here a slice arrives without usable parameter sets, which counts as an error, while the
    // parameter sets alone above returned 1.
    EXPECT_EQ(result, -2002);
    EXPECT_TRUE(logs.contains("Codec.H264", kYLogLevelDebug, "DecodeFrame2 state: 0x04 iBufferStatus: 0"));
    // The same decoder is used on purpose: a rejected stream must not stop it from decoding. The
    // encoder's first frame brings its own parameter sets, so nothing earlier is needed.
    EXPECT_EQ(surface.avc420(decoder.get(), frames[0], {{0, 0, w, h}}), 1);
    EXPECT_NE(surface.pixels, H264Surface(w, h).pixels);
}

// A full-chroma picture with detail in every chroma sample, split into its two views.
struct H264Views {
    // Both views have the 4:2:0 layout. The auxiliary one carries the chroma samples for which the
    // main view has no room, so each can go through an ordinary H.264 encoder.
    std::vector<Bytes> main, aux; // Y, U, V each
    uint32_t steps[3];
};

// Width and height must be even, because the chroma planes are sized w / 2 by h / 2 without
// rounding up.
H264Views h264SplitPicture(uint32_t w, uint32_t h, uint32_t phase)
{
    std::vector<Bytes> full(3, Bytes(size_t(w) * h));
    for (uint32_t y = 0; y < h; y++)
        for (uint32_t x = 0; x < w; x++) {
            full[0][y * w + x] = uint8_t(40 + (x * 3 + y * 2 + phase * 9) % 170);
            // U switches every two columns and V every few rows, so chroma lost in the combination
            // shows up as wrong pixels. At 64 by 48 nothing wraps: U stays within 90 to 170 and V
            // within 60 to 200.
            full[1][y * w + x] = uint8_t(((x + phase) % 4 < 2) ? 90 + y : 170 - x / 2);
            full[2][y * w + x] = uint8_t(((y + x / 8) % 3) ? 200 - y : 60 + x);
        }
    H264Views v;
    v.main = {Bytes(size_t(w) * h), Bytes(size_t(w / 2) * (h / 2)), Bytes(size_t(w / 2) * (h / 2))};
    v.aux = v.main;
    uint32_t fullSteps[3] = {w, w, w};
    v.steps[0] = w, v.steps[1] = v.steps[2] = w / 2;
    const uint8_t* src[3] = {full[0].data(), full[1].data(), full[2].data()};
    uint8_t* mainDst[3] = {v.main[0].data(), v.main[1].data(), v.main[2].data()};
    uint8_t* auxDst[3] = {v.aux[0].data(), v.aux[1].data(), v.aux[2].data()};
    prim_size_t roi{w, h};
    primitives_get()->yuv444_split_to_yuv420(src, fullSteps, mainDst, v.steps, auxDst, v.steps, &roi);
    return v;
}

// The views encoded in turn by one encoder, as one stream carries them.
Bytes h264EncodeView(H264_CONTEXT* encoder, std::vector<Bytes>& planes, const uint32_t steps[3])
{
    // The planes are put straight into the context, which bypasses the colour conversion that
    // avc420_compress would need pixels for. The context only borrows them during the call.
    for (int i = 0; i < 3; i++) {
        encoder->pYUVData[0][i] = planes[size_t(i)].data();
        encoder->iStride[0][i] = steps[i];
    }
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    int status = encoder->subsystem->Compress(encoder, 0, &data, &length);
    // The planes belong to the caller's vectors, so the borrowed pointers are removed again before
    // the context can use or release them later.
    for (auto& p : encoder->pYUVData[0])
        p = nullptr;
    return status == 1 ? Bytes(data, data + length) : Bytes{};
}

TEST(H264, Avc444MatchesTheCombination)
{
    HALVANE_REQUIRE_TOOL("python3");
    HALVANE_REQUIRE_TOOL("ffmpeg");
    constexpr uint32_t w = 64, h = 48;
    H264 encoder = h264Context(true, w, h);
    ASSERT_TRUE(encoder);
    encoder->RateControlMode = 1; // constant quantiser, so the chroma detail survives
    encoder->QP = 12;
    H264Views first = h264SplitPicture(w, h, 0), second = h264SplitPicture(w, h, 1);
    // With lc 0 both views are sent, with 1 the main view alone and with 2 the auxiliary view
    // alone. A lone view travels in `main` whichever it is, which is why the last update puts
    // second.aux there.
    struct Update {
        uint8_t lc;
        std::vector<RECTANGLE_16> rects;
        Bytes main, aux;
    };
    // The encoder keeps state between calls, so the views must be encoded in the order they are
    // decoded. Braced lists are evaluated left to right, which guarantees it: first main, first
    // auxiliary, second main, second auxiliary.
    std::vector<Update> updates = {
        {0,
         {{0, 0, w, h}},
         h264EncodeView(encoder.get(), first.main, first.steps),
         h264EncodeView(encoder.get(), first.aux, first.steps)},
        {1, {{8, 4, 40, 30}, {30, 20, 56, 44}}, h264EncodeView(encoder.get(), second.main, second.steps), {}},
        {2, {{16, 16, 48, 32}}, h264EncodeView(encoder.get(), second.aux, second.steps), {}},
    };
    Bytes input;
    // Layout of the oracle's input: three 32-bit numbers, then 9 bytes for each update (lc and
    // four 16-bit edges), then the joined streams. With three updates the streams start at byte 12
    // + 27 = 39.
    appendU32(input, w), appendU32(input, h), appendU32(input, uint32_t(updates.size()));
    Bytes stream;
    for (const Update& u : updates) {
        ASSERT_FALSE(u.main.empty());
        // The oracle gets one bounding box for each update: {8, 4, 40, 30} and {30, 20, 56, 44}
        // become {8, 4, 56, 44}. The comparison later uses the separate rectangles, which all lie
        // inside it.
        RECTANGLE_16 box = u.rects[0];
        for (const RECTANGLE_16& r : u.rects) {
            box.left = std::min(box.left, r.left), box.top = std::min(box.top, r.top);
            box.right = std::max(box.right, r.right), box.bottom = std::max(box.bottom, r.bottom);
        }
        input.push_back(u.lc);
        for (uint16_t v : {box.left, box.top, box.right, box.bottom})
            input.push_back(uint8_t(v)), input.push_back(uint8_t(v >> 8));
        stream.insert(stream.end(), u.main.begin(), u.main.end());
        stream.insert(stream.end(), u.aux.begin(), u.aux.end());
    }
    input.insert(input.end(), stream.begin(), stream.end());
    std::vector<Bytes> expected = h264Oracle("avc444", input);
    ASSERT_EQ(expected.size(), updates.size());

    H264 decoder = h264Context(false, w, h);
    H264Surface surface(w, h);
    for (size_t i = 0; i < updates.size(); i++) {
        Update& u = updates[i];
        Bytes before = surface.pixels;
        // The second rectangle list is filled only when there is a second view. Otherwise its
        // count is 0.
        std::vector<RECTANGLE_16> aux = u.lc == 0 ? u.rects : std::vector<RECTANGLE_16>{};
        ASSERT_EQ(avc444_decompress(decoder.get(), u.lc, u.rects.data(), unsigned(u.rects.size()),
                                    u.main.data(), unsigned(u.main.size()), aux.data(), unsigned(aux.size()),
                                    u.aux.data(), unsigned(u.aux.size()), surface.pixels.data(), 0x20010888u,
                                    w * 4, w, h),
                  1)
            << "update " << i;
        surface.expectUpdate(expected[i], before, u.rects, "update " + std::to_string(i));
    }

    // A new destination height: a new full-chroma frame, cleared outside what this update combines.
    uint32_t oldSize = decoder->iYUV444Size[0];
    H264Views third = h264SplitPicture(w, h, 2);
    // Encoder and decoder both carry on from the earlier updates, so this frame still fits the
    // decoder's state.
    Bytes mainStream = h264EncodeView(encoder.get(), third.main, third.steps);
    H264Surface taller(w, h + 8);
    RECTANGLE_16 rect{0, 0, 16, 16};
    ASSERT_EQ(avc444_decompress(decoder.get(), 1, &rect, 1, mainStream.data(), unsigned(mainStream.size()),
                                nullptr, 0, nullptr, 0, taller.pixels.data(), 0, w * 4, w, h + 8),
              1);
    EXPECT_NE(decoder->iYUV444Size[0], oldSize);
    // Sample (20, 20) lies outside the 16 by 16 rectangle. The first update covered the whole
    // frame with samples well above 0, so a zero here can't be left over from it.
    for (int p = 0; p < 3; p++)
        EXPECT_EQ(decoder->pYUV444Data[p][size_t(20) * decoder->iYUV444Stride[p] + 20], 0) << "plane " << p;

    // The failing calls have different codes: -1 for an lc of 3, and -1001 for an empty main
    // rectangle list or a null context.
    EXPECT_EQ(avc444_decompress(decoder.get(), 3, &rect, 1, mainStream.data(), unsigned(mainStream.size()),
                                nullptr, 0, nullptr, 0, taller.pixels.data(), 0, w * 4, w, h + 8),
              -1);
    EXPECT_EQ(avc444_decompress(decoder.get(), 1, nullptr, 0, mainStream.data(), unsigned(mainStream.size()),
                                nullptr, 0, nullptr, 0, taller.pixels.data(), 0, w * 4, w, h + 8),
              -1001);
    EXPECT_EQ(avc444_decompress(nullptr, 1, &rect, 1, mainStream.data(), unsigned(mainStream.size()), nullptr,
                                0, nullptr, 0, taller.pixels.data(), 0, w * 4, w, h + 8),
              -1001);
    EXPECT_EQ(avc444_compress(decoder.get()), -1);
}

} // namespace
