// The graphics pipeline's codecs on 1920 x 1080 frames, each against a reference in this program:
// ClearCodec decoding a text-heavy frame (a white residual and a band of vertical bars per text
// line, repeated columns as bar cache hits, as a sender makes them) against memcpy of the output
// bytes; a progressive first pass of every tile against the RemoteFX decoder on one thread, both
// reading the RemoteFX encoder's RLGR1 streams of the same desktop-like picture (so each tile
// decodes the same entropy-coded data through its own wavelet); AVC420 decoding with conversion
// of an OpenH264 stream against OpenH264's DecodeFrame2 alone on the same stream.

#include "RDP/codec/ClearCodec.h"
#include "RDP/codec/H264.h"
#include "RDP/codec/Progressive.h"
#include "RDP/codec/Rfx.h"
#include "RDP/codec/RfxPicturesForTests.h"
#include "RDP/codec/RfxPrivate.h"
#include "RDP/portability/wStream.h"

#include <benchmark/benchmark.h>

#include <wels/codec_api.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

// The tile codecs need 30 x 17 = 510 tiles of 64 x 64 for this size, since 1080 / 64 = 16.875: the
// bottom row lies partly outside the picture.
constexpr int kGraphicsWidth = 1920;
constexpr int kGraphicsHeight = 1080;
using Bytes = std::vector<uint8_t>;

// Appends the low bytes of value, lowest first, whatever the host's byte order: putLE(out, 0x0D03,
// 2) adds 03 0D. Higher bytes are dropped without a check, so the caller must pick a width that
// holds the value.
void putLE(Bytes& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back(uint8_t(value >> (8 * i)));
}

// Built on the first call and shared afterwards, so the RemoteFX, progressive and AVC420 inputs
// all start from the same pixels.
const Bytes& desktopPicture()
{
    static const Bytes picture = halvane::test::rfx::screenLike(kGraphicsWidth, kGraphicsHeight, 11);
    return picture;
}

// ClearCodec: text lines 20 pixels apart, each a band 16 high; a column of a character is one of
// 8 x 60 shapes, stored once as a short bar and hit in the bar cache afterwards.
Bytes clearTextFrame()
{
    // One run covers the whole frame: a white pixel, then FF and FF FF to escape from the 8-bit
    // and 16-bit run lengths to the 32-bit one. 1920 x 1080 = 2073600 follows as 00 A4 1F 00, 10
    // bytes in all.
    Bytes residual = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    putLE(residual, uint64_t(kGraphicsWidth) * kGraphicsHeight, 4);
    Bytes bands;
    // Maps a shape to the bar cache index the decoder will have given it. Bars are numbered in the
    // order they arrive, so cursor goes up once for each bar written in full and not for a hit;
    // otherwise later hits would name the wrong bar.
    std::map<uint32_t, uint16_t> stored;
    uint32_t cursor = 0;
    for (int line = 0; line * 20 + 18 <= kGraphicsHeight; line++) {
        for (uint16_t v :
             {uint16_t(0), uint16_t(kGraphicsWidth - 1), uint16_t(line * 20 + 2), uint16_t(line * 20 + 17)})
            putLE(bands, v, 2);
        // White background of the band, for the rows of a column that its short bar leaves open.
        bands.insert(bands.end(), {0xFF, 0xFF, 0xFF});
        for (int x = 0; x < kGraphicsWidth; x++) {
            // The unsigned product may wrap; it only spreads the cells (x / 8) and lines over 60
            // characters. Times 8 plus x % 8 then names a column of that character, so shape runs
            // from 0 to 479 and an index can't reach the 0x8000 flag.
            uint32_t shape =
                ((uint32_t(x / 8) * 2654435761u + uint32_t(line) * 40503u) >> 7) % 60 * 8 + x % 8;
            auto hit = stored.find(shape);
            if (hit != stored.end()) {
                // The top bit marks a hit and the rest is the index, so a repeated column costs
                // two bytes and no pixels.
                putLE(bands, 0x8000u | hit->second, 2);
                continue;
            }
            // Both depend on the shape alone, so a hit repeats exactly the bar it stands for.
            // Shape 123 gives yOn 3 and count 10, hence the header 0x0D03 and 30 bytes of pixels.
            // The end row is at most 4 + 12 = 16, the band's height, which also keeps the header's
            // top two bits clear, as a bar sent in full requires.
            uint32_t yOn = shape % 5, count = 6 + shape % 7;
            putLE(bands, yOn | (yOn + count) << 8, 2);
            for (uint32_t i = 0; i < count; i++)
                bands.insert(bands.end(), {uint8_t(20 + i), 20, 20});
            stored[shape] = uint16_t(cursor++);
        }
    }
    // Flags and sequence number, both 0.
    Bytes frame = {0, 0};
    // Lengths of the residual, the bands and the subcodec part, in the order the parts follow. The
    // last is 0 because the frame has no such part.
    putLE(frame, residual.size(), 4), putLE(frame, bands.size(), 4), putLE(frame, 0, 4);
    frame.insert(frame.end(), residual.begin(), residual.end());
    frame.insert(frame.end(), bands.begin(), bands.end());
    return frame;
}

void BM_ClearDecodeTextFrame(benchmark::State& state)
{
    CLEAR_CONTEXT* context = clear_context_new(0);
    Bytes frame = clearTextFrame();
    Bytes surface(size_t(kGraphicsWidth) * kGraphicsHeight * 4);
    uint8_t* destination = surface.data();
    for (auto _ : state) {
        // The same frame with sequence number 0 is decoded every time, so the context is reset
        // first to begin a sequence again.
        clear_context_reset(context);
        if (clear_decompress(context, frame.data(), unsigned(frame.size()), &destination, 0x20010888u,
                             kGraphicsWidth * 4, 0, 0, kGraphicsWidth, kGraphicsHeight) != 1)
            state.SkipWithError("ClearCodec decode failed");
        benchmark::DoNotOptimize(surface.data());
    }
    // Counts the bytes of output, not of the coded frame, so that the rate compares with the one
    // of memcpy.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(surface.size()));
    clear_context_free(context);
}
BENCHMARK(BM_ClearDecodeTextFrame)->Unit(benchmark::kMillisecond);

void BM_ClearDecodeTextFrame_Memcpy(benchmark::State& state)
{
    // Both buffers are filled before timing starts, which keeps the first touch of their pages out
    // of the loop.
    Bytes source(size_t(kGraphicsWidth) * kGraphicsHeight * 4, 0x7F), surface(source.size());
    for (auto _ : state) {
        std::memcpy(surface.data(), source.data(), source.size());
        benchmark::DoNotOptimize(surface.data());
        // Makes the compiler assume that the copied bytes are read, so the copy can't be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(surface.size()));
}
BENCHMARK(BM_ClearDecodeTextFrame_Memcpy)->Unit(benchmark::kMillisecond);

// The RemoteFX encoder's message of the picture in RLGR1 and its tiles, kept for both decoders.
struct RfxCoded {
    Bytes message;
    // The same picture's tiles, wrapped in a single progressive region block.
    Bytes progressive;
};

const RfxCoded& rfxCoded()
{
    // The lambda runs once, on the first call; both decoders fetch their bytes before their timed
    // loops, so no encoding is measured.
    static const RfxCoded coded = [] {
        RfxCoded out;
        RFX_CONTEXT* encoder = rfx_context_new(true);
        // Must be set before encoding: the first pass of a progressive tile is read as RLGR1, and
        // coefficients in another mode would not decode there.
        encoder->mode = RLGR1;
        rfx_context_reset(encoder, kGraphicsWidth, kGraphicsHeight);
        RFX_RECT all = {0, 0, kGraphicsWidth, kGraphicsHeight};
        YSmartPtr<wStream> s = YMake<wStream>();
        s->initWithCapacity(16);
        ws_set_length(s.get(), 0);
        rfx_compose_message(encoder, s.get(), &all, 1, desktopPicture().data(), kGraphicsWidth,
                            kGraphicsHeight, kGraphicsWidth * 4);
        // Read only after composing, because the buffer started at 16 bytes and may have moved as
        // it grew.
        out.message.assign(s->data, s->data + ws_position(s.get()));
        // Encodes the picture again to get at each tile's separate Y, Cb and Cr data, which the
        // composed message holds only in serialised form.
        RFX_MESSAGE* m = rfx_encode_message(encoder, &all, 1, desktopPicture().data(), kGraphicsWidth,
                                            kGraphicsHeight, kGraphicsWidth * 4);
        Bytes tiles;
        for (uint16_t i = 0; i < m->numTiles; i++) {
            const RFX_TILE* t = m->tiles[i];
            Bytes block;
            putLE(block, PROGRESSIVE_WBT_TILE_SIMPLE, 2);
            // The block length includes its own header: 2 type + 4 length + 3 quantiser indexes +
            // 4 position + 1 flags + 8 lengths = 22. Components of 900, 100 and 80 bytes give
            // 1102.
            putLE(block, 22u + t->YLen + t->CbLen + t->CrLen, 4);
            // Y, Cb and Cr all use quantiser set 0, the only one the region carries.
            block.insert(block.end(), {0, 0, 0});
            putLE(block, t->xIdx, 2), putLE(block, t->yIdx, 2);
            block.push_back(0);
            // The fourth length is that of the tail data, which these tiles don't have.
            for (uint16_t length : {t->YLen, t->CbLen, t->CrLen, uint16_t(0)})
                putLE(block, length, 2);
            block.insert(block.end(), t->YData, t->YData + t->YLen);
            block.insert(block.end(), t->CbData, t->CbData + t->CbLen);
            block.insert(block.end(), t->CrData, t->CrData + t->CrLen);
            tiles.insert(tiles.end(), block.begin(), block.end());
        }
        Bytes body = {64};
        putLE(body, 1, 2);
        // One quantiser set, no progressive quantiser sets, and flags of 0.
        body.insert(body.end(), {1, 0, 0});
        putLE(body, m->numTiles, 2);
        // The region states the size of all its tiles ahead of them, which is why they were
        // gathered first.
        putLE(body, tiles.size(), 4);
        for (uint16_t v : {uint16_t(0), uint16_t(0), uint16_t(kGraphicsWidth), uint16_t(kGraphicsHeight)})
            putLE(body, v, 2);
        body.insert(body.end(), 5, 0x66);
        body.insert(body.end(), tiles.begin(), tiles.end());
        putLE(out.progressive, PROGRESSIVE_WBT_REGION, 2);
        // The 6 bytes are the region's own type and length fields.
        putLE(out.progressive, 6 + body.size(), 4);
        out.progressive.insert(out.progressive.end(), body.begin(), body.end());
        // Everything needed from the tiles has been copied by now; the message goes first because
        // freeing it takes the encoder.
        rfx_message_free(encoder, m);
        rfx_context_free(encoder);
        return out;
    }();
    return coded;
}

void BM_ProgressiveFirstPass(benchmark::State& state)
{
    PROGRESSIVE_CONTEXT* context = progressive_context_new(0);
    // The surface has to exist under id 0 before decoding, with the size of the region's
    // rectangle.
    progressive_create_surface_context(context, 0, kGraphicsWidth, kGraphicsHeight);
    Bytes stream = rfxCoded().progressive;
    for (auto _ : state)
        if (progressive_decompress(context, stream.data(), unsigned(stream.size()), nullptr, 0x20010888u, 0,
                                   0, 0, 0, 0, 0) != 1)
            state.SkipWithError("progressive decode failed");
    // Items are pixels here and in the RemoteFX benchmark, so the two rates compare directly.
    state.SetItemsProcessed(int64_t(state.iterations()) * kGraphicsWidth * kGraphicsHeight);
    progressive_context_free(context);
}
BENCHMARK(BM_ProgressiveFirstPass)->Unit(benchmark::kMillisecond);

void BM_ProgressiveFirstPass_RfxOneThread(benchmark::State& state)
{
    RFX_CONTEXT* context = rfx_context_new(false);
    // Turned off before any decoding, to match the one-thread comparison.
    context->priv->UseThreads = false;
    rfx_context_reset(context, kGraphicsWidth, kGraphicsHeight);
    const Bytes& message = rfxCoded().message;
    for (auto _ : state) {
        RFX_MESSAGE* decoded = rfx_process_message(context, message.data(), uint32_t(message.size()));
        if (!decoded) state.SkipWithError("RemoteFX decode failed");
        rfx_message_free(context, decoded);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kGraphicsWidth * kGraphicsHeight);
    rfx_context_free(context);
}
BENCHMARK(BM_ProgressiveFirstPass_RfxOneThread)->Unit(benchmark::kMillisecond);

// Five frames (as many as were coded) of the picture with a block moving over it, coded by the compressor context.
const std::vector<Bytes>& avcFrames()
{
    static const std::vector<Bytes> frames = [] {
        std::vector<Bytes> out;
        H264_CONTEXT* encoder = h264_context_new(1);
        h264_context_reset(encoder, kGraphicsWidth, kGraphicsHeight);
        encoder->RateControlMode = 1; // a constant quantiser: no frame is skipped
        encoder->QP = 26;
        // A private copy, since the blocks are painted into it.
        Bytes picture = desktopPicture();
        for (int f = 0; f < 5; f++) {
            // Each block lands beside the one before, which stays: frame 0 paints columns 100 to
            // 139 and frame 4 columns 260 to 299, so consecutive frames differ in one block of 40
            // x 200 pixels.
            for (int y = 200; y < 400; y++)
                std::memset(&picture[(size_t(y) * kGraphicsWidth + 100 + f * 40) * 4], 0x30 * f, 40 * 4);
            uint8_t* data = nullptr;
            uint32_t length = 0;
            // Keeps only calls that succeeded and gave output, and copies the bytes so that they
            // don't depend on the encoder, freed below.
            if (avc420_compress(encoder, picture.data(), 0x20010888u, kGraphicsWidth * 4, kGraphicsWidth,
                                kGraphicsHeight, &data, &length) == 1 &&
                length > 0)
                out.emplace_back(data, data + length);
        }
        h264_context_free(encoder);
        return out;
    }();
    return frames;
}

void BM_Avc420DecodeAndConvert(benchmark::State& state)
{
    H264_CONTEXT* decoder = h264_context_new(0);
    h264_context_reset(decoder, kGraphicsWidth, kGraphicsHeight);
    std::vector<Bytes> frames = avcFrames();
    Bytes surface(size_t(kGraphicsWidth) * kGraphicsHeight * 4);
    RECTANGLE_16 all{0, 0, kGraphicsWidth, kGraphicsHeight};
    for (auto _ : state)
        for (Bytes& f : frames)
            if (avc420_decompress(decoder, f.data(), unsigned(f.size()), surface.data(), 0x20010888u,
                                  kGraphicsWidth * 4, kGraphicsWidth, kGraphicsHeight, &all, 1) != 1)
                state.SkipWithError("AVC420 decode failed");
    // Items are frames, and their number is taken from the list because it may be below five.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(frames.size()));
    h264_context_free(decoder);
}
BENCHMARK(BM_Avc420DecodeAndConvert)->Unit(benchmark::kMillisecond);

void BM_Avc420DecodeAndConvert_DecodeFrame2(benchmark::State& state)
{
    ISVCDecoder* decoder = nullptr;
    WelsCreateDecoder(&decoder);
    SDecodingParam parameters;
    // Fields not set below stay zero; the size field tells the library which version of the
    // structure it gets.
    std::memset(&parameters, 0, sizeof(parameters));
    parameters.eEcActiveIdc = ERROR_CON_FRAME_COPY_CROSS_IDR;
    parameters.sVideoProperty.size = sizeof(parameters.sVideoProperty);
    parameters.sVideoProperty.eVideoBsType = VIDEO_BITSTREAM_AVC;
    decoder->Initialize(&parameters);
    const std::vector<Bytes>& frames = avcFrames();
    for (auto _ : state)
        for (const Bytes& f : frames) {
            uint8_t* planes[3] = {nullptr, nullptr, nullptr};
            SBufferInfo info;
            std::memset(&info, 0, sizeof(info));
            decoder->DecodeFrame2(f.data(), int(f.size()), planes, &info);
            // When the data gave no finished picture, a call without input asks the decoder for
            // the one it still holds, so each frame is matched by its output.
            if (info.iBufferStatus != 1) decoder->DecodeFrame2(nullptr, 0, planes, &info);
            if (info.iBufferStatus != 1) state.SkipWithError("DecodeFrame2 gave no picture");
            benchmark::DoNotOptimize(planes[0]);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(frames.size()));
    // The decoder is shut down before it is destroyed, the reverse of the setup.
    decoder->Uninitialize();
    WelsDestroyDecoder(decoder);
}
BENCHMARK(BM_Avc420DecodeAndConvert_DecodeFrame2)->Unit(benchmark::kMillisecond);

} // namespace
