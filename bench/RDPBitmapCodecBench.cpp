// The bitmap codecs on a 1920 × 1080 desktop-like picture (a backdrop, windows with title bars,
// lines of text-like marks and a photo-like gradient): interleaved RLE decoding at 16 bits and
// planar decoding of RLE planes, each against memcpy of the bytes it outputs; NSCodec decoding
// against libjpeg-turbo decompressing the same picture saved as a quality-90 JPEG (pixels per
// second both).

#include "RDP/codec/BitmapDecompress.h"
#include "RDP/codec/ImageCopy.h"
#include "RDP/codec/Nsc.h"
#include "RDP/codec/Planar.h"
#include "RDP/portability/wStream.h"

#include <benchmark/benchmark.h>

#include <turbojpeg.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Times three bitmap decoders on one synthetic picture, each beside a reference that yields the
// same number of bytes or pixels. The picture is drawn once, and the encoded inputs are made from
// it before the timing loops start: the interleaved RLE stream by a small encoder here, the planar
// and NSCodec ones by the stack's encoders, the JPEG by libjpeg-turbo. The loops therefore time
// decoding alone. Rates count decoded output, not compressed input, so codecs with different
// compression ratios stay comparable.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Cuts the rectangle at the right and bottom edges only, so x0 and y0 must not be negative. On a
// little-endian machine 0xFF3A6EA5 lands as the bytes A5 6E 3A FF, which is B, G, R, X.
void fill(std::vector<uint8_t>& bgrx, int x0, int y0, int w, int h, uint32_t colour)
{
    for (int y = y0; y < y0 + h && y < kHeight; ++y)
        for (int x = x0; x < x0 + w && x < kWidth; ++x)
            std::memcpy(&bgrx[(size_t(y) * kWidth + x) * 4], &colour, 4);
}

// 32-bit pixels, bytes B, G, R, X, rows top down.
const std::vector<uint8_t>& desktop()
{
    // Built on the first call and kept, so all the benchmarks share the same pixels; the fixed
    // seed repeats them from run to run.
    static const std::vector<uint8_t> picture = [] {
        std::vector<uint8_t> p(size_t(kWidth) * kHeight * 4);
        std::mt19937 rng(7);
        fill(p, 0, 0, kWidth, kHeight, 0xFF3A6EA5);
        for (int w = 0; w < 4; ++w) {
            // The windows overlap in steps. The last one starts at 1350, 550 and would reach 2250,
            // 1150, so it relies on fill() to cut it at the picture's edges.
            const int x0 = 60 + w * 430, y0 = 40 + w * 170, width = 900, height = 600;
            fill(p, x0, y0, width, height, 0xFFFFFFFF);
            fill(p, x0, y0, width, 28, 0xFF2B2B2B);
            // Marks start every 7 pixels and are 1 to 5 wide, so at least two white pixels part
            // them, and about one place in five stays blank. This gives the encoders many short
            // runs.
            for (int line = 0; line < 30; ++line)
                for (int x = x0 + 12; x < x0 + width - 12; x += 7)
                    if (rng() % 5)
                        fill(p, x, y0 + 40 + line * 18, int(rng() % 5) + 1, 11, 0xFF000000 | (rng() % 64));
        }
        for (int y = 700; y < 1040; ++y)
            for (int x = 1300; x < 1880; ++x) {
                uint8_t* px = &p[(size_t(y) * kWidth + x) * 4];
                // The sum wraps in the byte: x = 1500 gives 500, stored as 244 before the noise.
                // The noise of 0 to 7 breaks up runs, so this area compresses badly, as a photo
                // would.
                px[0] = uint8_t(x / 3 + rng() % 8);
                px[1] = uint8_t(y / 2 + rng() % 8);
                px[2] = uint8_t((x + y) / 5);
                px[3] = 0xFF;
            }
        return p;
    }();
    return picture;
}

// Keeps the top 5, 6 and 5 bits of red, green and blue. The backdrop's A5 6E 3A gives 7, 27 and
// 20, packed as 0x3B74.
uint16_t rgb565(const uint8_t* bgrx)
{
    return uint16_t((bgrx[2] >> 3) << 11 | (bgrx[1] >> 2) << 5 | bgrx[0] >> 3);
}

void put16(std::vector<uint8_t>& out, uint16_t v)
{
    // Low byte first: 0x3B74 is written as 74 3B.
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// An order of a colour run (code 3) or colour image (code 4) of the count, in its regular form
// while the count fits one or two bytes, else its MEGA_MEGA form.
void putOrder(std::vector<uint8_t>& out, uint8_t code, uint32_t count)
{
    // The count must be 1 to 65535: a zero here would produce the byte that marks the two-byte
    // form below. A colour run of 4 is 0x64.
    if (count < 32) {
        out.push_back(uint8_t(code << 5 | count));
    } else if (count < 32 + 256) {
        // The low five bits stay zero and the next byte holds the count less 32, so a run of 100
        // is 60 44.
        out.push_back(uint8_t(code << 5));
        out.push_back(uint8_t(count - 32));
    } else {
        // The count follows whole in 16 bits: a run of 1920 is F3 80 07.
        out.push_back(code == 3 ? 0xF3 : 0xF4);
        put16(out, uint16_t(count));
    }
}

// The picture at 16 bits as an interleaved RLE stream (rows bottom up), of colour runs from four
// equal pixels on and colour images between them.
const std::vector<uint8_t>& rle16()
{
    static const std::vector<uint8_t> stream = [] {
        std::vector<uint16_t> pixels;
        for (int y = kHeight - 1; y >= 0; --y)
            for (int x = 0; x < kWidth; ++x)
                pixels.push_back(rgb565(&desktop()[(size_t(y) * kWidth + x) * 4]));
        std::vector<uint8_t> out;
        // The first pixel not yet written to the stream. Everything from here to the scan position
        // waits to go out as a colour image.
        size_t literal = 0;
        auto flushLiteral = [&](size_t end) {
            while (literal < end) {
                const size_t n = std::min<size_t>(end - literal, 0xFFFF);
                putOrder(out, 4, uint32_t(n));
                for (size_t i = literal; i < literal + n; ++i)
                    put16(out, pixels[i]);
                literal += n;
            }
        };
        // For the pixels A A A A A B C the scan writes 65 and A, then leaves B and C to the last
        // flush, which writes 82, B and C. Runs may cross row ends, because the rows lie in one
        // sequence.
        for (size_t i = 0; i < pixels.size();) {
            size_t run = 1;
            while (i + run < pixels.size() && run < 0xFFFF && pixels[i + run] == pixels[i])
                ++run;
            // Short runs are stepped over without moving the literal start, so they join the
            // pending colour image.
            if (run < 4) {
                i += run;
                continue;
            }
            // Pending literals must go out before the run, since the decoder places pixels in
            // stream order.
            flushLiteral(i);
            putOrder(out, 3, uint32_t(run));
            put16(out, pixels[i]);
            i += run;
            literal = i;
        }
        // Writes what follows the last run; when the picture ends in a run, nothing is pending and
        // nothing is written.
        flushLiteral(pixels.size());
        return out;
    }();
    return stream;
}

void memcpyReference(benchmark::State& state, size_t bytes)
{
    std::vector<uint8_t> source(bytes, 0x5A);
    std::vector<uint8_t> target(bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}

void BM_Rle16Decode(benchmark::State& state)
{
    const std::vector<uint8_t>& stream = rle16();
    std::vector<uint8_t> out(size_t(kWidth) * kHeight * 2);
    for (auto _ : state)
        if (!bitmap_decompress(stream.data(), out.data(), kWidth, kHeight, uint32_t(stream.size()), 16, 16,
                               false))
            state.SkipWithError("decode failed");
    // Two bytes for each pixel, the same amount the memcpy reference moves.
    state.SetBytesProcessed(int64_t(state.iterations() * out.size()));
}
BENCHMARK(BM_Rle16Decode);

void BM_Rle16Decode_Memcpy(benchmark::State& state)
{
    memcpyReference(state, size_t(kWidth) * kHeight * 2);
}
BENCHMARK(BM_Rle16Decode_Memcpy);

void BM_PlanarRleDecode(benchmark::State& state)
{
    BITMAP_PLANAR_CONTEXT* context =
        hrdp_bitmap_planar_context_new(PLANAR_FORMAT_HEADER_RLE | PLANAR_FORMAT_HEADER_NA, kWidth, kHeight);
    uint32_t size = 0;
    uint8_t* stream = hrdp_bitmap_compress_planar(context, desktop().data(), HRDP_PIXEL_FORMAT_XRGB32, kWidth,
                                                  kHeight, kWidth * 4, nullptr, &size);
    // Without the RLE bit in the header byte the loop would time raw planes instead.
    if (!stream || !(stream[0] & PLANAR_FORMAT_HEADER_RLE)) state.SkipWithError("no RLE planes");
    std::vector<uint8_t> out(size_t(kWidth) * kHeight * 4);
    uint8_t* target = out.data();
    for (auto _ : state)
        if (planar_decompress(context, stream, size, &target, HRDP_PIXEL_FORMAT_XRGB32, kWidth * 4, 0, 0,
                              kWidth, kHeight, false) != 1)
            state.SkipWithError("decode failed");
    state.SetBytesProcessed(int64_t(state.iterations() * out.size()));
    std::free(stream);
    hrdp_bitmap_planar_context_free(context);
}
BENCHMARK(BM_PlanarRleDecode);

void BM_PlanarRleDecode_Memcpy(benchmark::State& state)
{
    memcpyReference(state, size_t(kWidth) * kHeight * 4);
}
BENCHMARK(BM_PlanarRleDecode_Memcpy);

void BM_NscDecode(benchmark::State& state)
{
    NSC_CONTEXT* encoder = nsc_context_new();
    nsc_context_set_pixel_format(encoder, RDP_PIXEL_FORMAT_B8G8R8A8);
    encoder->ColorLossLevel = 3;
    encoder->ChromaSubsamplingLevel = 1;
    YSmartPtr<wStream> s = YMake<wStream>();
    s->initWithCapacity(16);
    ws_set_length(s.get(), 0);
    nsc_compose_message(encoder, s.get(), desktop().data(), kWidth, kHeight, kWidth * 4);
    // The message is the bytes from the buffer's start to the write position. It is copied, so the
    // loop needs neither the stream nor the encoder.
    const std::vector<uint8_t> message(s->data, s->cursor);
    nsc_context_free(encoder);
    // A fresh context, so decoding starts with nothing left over from encoding.
    NSC_CONTEXT* decoder = nsc_context_new();
    for (auto _ : state)
        if (nsc_process_message(decoder, 32, kWidth, kHeight, message.data(), unsigned(message.size())) != 1)
            state.SkipWithError("decode failed");
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
    nsc_context_free(decoder);
}
BENCHMARK(BM_NscDecode);

void BM_NscDecode_TurboJpeg(benchmark::State& state)
{
    tjhandle compressor = tjInitCompress();
    // With a null buffer and no flags TurboJPEG allocates the output itself, so it must be
    // released with tjFree, after the loop has finished reading it.
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    if (tjCompress2(compressor, desktop().data(), kWidth, kWidth * 4, kHeight, TJPF_BGRX, &jpeg, &jpegSize,
                    TJSAMP_420, 90, 0) != 0)
        state.SkipWithError("JPEG compression failed");
    tjDestroy(compressor);
    tjhandle decompressor = tjInitDecompress();
    std::vector<uint8_t> out(size_t(kWidth) * kHeight * 4);
    for (auto _ : state)
        if (tjDecompress2(decompressor, jpeg, jpegSize, out.data(), kWidth, kWidth * 4, kHeight, TJPF_BGRX,
                          0) != 0)
            state.SkipWithError("JPEG decompression failed");
    // Counted in pixels, as for NSCodec, so the two rates compare directly.
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
    tjDestroy(decompressor);
    tjFree(jpeg);
}
BENCHMARK(BM_NscDecode_TurboJpeg);

} // namespace
