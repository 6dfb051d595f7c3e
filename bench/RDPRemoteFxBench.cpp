// RemoteFX on a 1920 x 1080 desktop-like picture, pixels per second throughout: decoding the tiles
// of one message on the caller's thread against libjpeg-turbo decompressing the same picture as a
// 4:4:4 quality-90 JPEG; decoding on the context's pool against decoding on one thread; and
// encoding the picture (on one thread) against decoding it on one thread.

#include "RDP/codec/Rfx.h"
#include "RDP/codec/RfxPicturesForTests.h"
#include "RDP/codec/RfxPrivate.h"
#include "RDP/portability/wStream.h"

#include <benchmark/benchmark.h>

#include <turbojpeg.h>

#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Made once and kept, so that the encoder and the JPEG compressor work from identical pixels.
const std::vector<uint8_t>& desktop()
{
    static const std::vector<uint8_t> picture = halvane::test::rfx::screenLike(kWidth, kHeight, 11);
    return picture;
}

// A context that codes every tile on the caller's thread, or on its pool.
RFX_CONTEXT* context(bool encoder, bool threads)
{
    RFX_CONTEXT* c = rfx_context_new(encoder);
    // Asking for threads has an effect only if the context has a pool; without one, the work stays
    // on the caller's thread.
    c->priv->UseThreads = threads && c->priv->ThreadPool;
    rfx_context_reset(c, kWidth, kHeight);
    return c;
}

// Encoded once, on the pool where there is one since this isn't timed, and then read by every
// decoding benchmark.
const std::vector<uint8_t>& message()
{
    static const std::vector<uint8_t> bytes = [] {
        RFX_CONTEXT* c = context(true, true);
        RFX_RECT all = {0, 0, kWidth, kHeight};
        YSmartPtr<wStream> s = YMake<wStream>();
        s->initWithCapacity(16);
        ws_set_length(s.get(), 0);
        rfx_compose_message(c, s.get(), &all, 1, desktop().data(), kWidth, kHeight, kWidth * 4);
        // The bytes are copied out up to the write position, after the stream has grown to its
        // final size.
        std::vector<uint8_t> out(s->data, s->data + ws_position(s.get()));
        rfx_context_free(c);
        return out;
    }();
    return bytes;
}

// Shared by all RemoteFX decoding benchmarks, which differ only in the use of the pool and the
// clock. Fetching the message before the loop keeps its encoding out of the timing, while freeing
// each decoded message is part of it.
void decode(benchmark::State& state, bool threads)
{
    RFX_CONTEXT* c = context(false, threads);
    const std::vector<uint8_t>& m = message();
    for (auto _ : state) {
        RFX_MESSAGE* decoded = rfx_process_message(c, m.data(), uint32_t(m.size()));
        if (!decoded) state.SkipWithError("decode failed");
        rfx_message_free(c, decoded);
    }
    // Items are pixels, 2073600 per iteration, so rates compare across codecs and directions.
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
    rfx_context_free(c);
}

void BM_RfxDecodeOneThread(benchmark::State& state)
{
    decode(state, false);
}
BENCHMARK(BM_RfxDecodeOneThread)->Unit(benchmark::kMillisecond);

void BM_RfxDecodeOneThread_TurboJpeg444(benchmark::State& state)
{
    tjhandle compressor = tjInitCompress();
    // Starting from null with size 0 lets the library allocate the buffer, which then belongs to
    // the caller and is released with tjFree at the end.
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    if (tjCompress2(compressor, desktop().data(), kWidth, kWidth * 4, kHeight, TJPF_BGRX, &jpeg, &jpegSize,
                    TJSAMP_444, 90, 0) != 0)
        state.SkipWithError("JPEG compression failed");
    // The JPEG buffer outlives the compressor that filled it.
    tjDestroy(compressor);
    tjhandle decompressor = tjInitDecompress();
    std::vector<uint8_t> out(size_t(kWidth) * kHeight * 4);
    for (auto _ : state)
        if (tjDecompress2(decompressor, jpeg, jpegSize, out.data(), kWidth, kWidth * 4, kHeight, TJPF_BGRX, 0) != 0)
            state.SkipWithError("JPEG decompression failed");
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
    tjDestroy(decompressor);
    tjFree(jpeg);
}
BENCHMARK(BM_RfxDecodeOneThread_TurboJpeg444)->Unit(benchmark::kMillisecond);

void BM_RfxDecodePool(benchmark::State& state)
{
    decode(state, true);
}
// Measured in wall-clock time: the CPU time of the calling thread would miss the work done on the
// pool and overstate the rate.
BENCHMARK(BM_RfxDecodePool)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RfxDecodePool_OneThread(benchmark::State& state)
{
    decode(state, false);
}
// The same decode as BM_RfxDecodeOneThread, registered again with the wall clock so that it can be
// set against the pool's figure.
BENCHMARK(BM_RfxDecodePool_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RfxEncodeOneThread(benchmark::State& state)
{
    RFX_CONTEXT* c = context(true, false);
    RFX_RECT all = {0, 0, kWidth, kHeight};
    for (auto _ : state) {
        // Encodes the whole picture as one rectangle into a message object; the loop doesn't
        // serialise it to a stream.
        RFX_MESSAGE* m = rfx_encode_message(c, &all, 1, desktop().data(), kWidth, kHeight, kWidth * 4);
        if (!m) state.SkipWithError("encode failed");
        rfx_message_free(c, m);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
    rfx_context_free(c);
}
BENCHMARK(BM_RfxEncodeOneThread)->Unit(benchmark::kMillisecond);

void BM_RfxEncodeOneThread_DecodeOneThread(benchmark::State& state)
{
    decode(state, false);
}
// Uses the default CPU time, like the encoding benchmark it is compared with.
BENCHMARK(BM_RfxEncodeOneThread_DecodeOneThread)->Unit(benchmark::kMillisecond);

} // namespace
