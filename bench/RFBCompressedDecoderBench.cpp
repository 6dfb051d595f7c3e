// The compressed VNC decoders on one synthetic 1920 x 1080 desktop, each next to its reference in
// this program: Zlib at 32 bits against zlib's inflate of the same stream into a flat buffer,
// ZRLE and Tight basic compression against inflate of their own compressed data, Tight JPEG
// against libjpeg-turbo decoding the same JPEG into BGRX rows. Each iteration decodes with a
// fresh decoder (the zlib streams start anew, as the data does) and the reference sets up a fresh
// inflater. Compare the reported times pairwise.

#include "Engine/RFB/Decoders/RFBDecoder.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "RizuDuvadudova/YDataInputStream.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

namespace {

constexpr int64_t kWidth = 1920;
constexpr int64_t kHeight = 1080;
const YIntRect kFrame{0, 0, kWidth, kHeight};
using Bytes = std::vector<uint8_t>;

// Windows with flat fills, title bars and text-like strokes over a photo-like wallpaper (a
// gradient with fine grain, as a picture has).
std::vector<uint32_t> desktop()
{
    std::vector<uint32_t> picture(kWidth * kHeight);
    // A fixed seed gives the same picture, and so the same compressed streams, on each run.
    uint32_t grain = 12345;
    for (int64_t y = 0; y < kHeight; ++y)
        for (int64_t x = 0; x < kWidth; ++x) {
            // Stepped for window pixels too, so moving a window leaves the grain of the wallpaper
            // around it unchanged.
            grain = grain * 1103515245u + 12345u;
            // Four of the generator's upper bits, 0 to 15; its low bits repeat after short periods
            // and would show as a pattern.
            const uint32_t g = (grain >> 24) & 15;
            // No channel carries into the next: the largest values are 40 + 134 + 15 = 189, 60 +
            // 119 + 15 = 194 and 112 + 15 = 127.
            uint32_t pixel = 0xFF000000u | static_cast<uint32_t>(40 + y / 8 + g) << 16 |
                             static_cast<uint32_t>(60 + x / 16 + g) << 8 | (0x70 + g);
            const bool window =
                (x > 200 && x < 1300 && y > 100 && y < 900) || (x > 1000 && y > 500 && y < 1000);
            if (window) pixel = (y % 700 < 24) ? 0xFF804020u : 0xFFF0F0F0u;
            // Strokes fill 11 of every 18 rows and 4 of every 13 pixels along them. At y = 200,
            // 200 % 18 = 2 passes; x = 301 gives 2707 % 13 = 3 and is dark, x = 300 gives 9 and
            // stays light.
            if (window && y % 700 >= 24 && (y % 18) < 11 && ((x * 7 + y * 3) % 13) < 4) pixel = 0xFF101010u;
            picture[static_cast<size_t>(y * kWidth + x)] = pixel;
        }
    return picture;
}

void putU32(Bytes& out, uint32_t v)
{
    // Highest byte first: 0x00012345 becomes 00 01 23 45.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// Deflates on a stream that lives across calls, ending each piece with a sync flush.
struct Deflater {
    z_stream z{};
    Deflater() { deflateInit(&z, 6); }
    ~Deflater() { deflateEnd(&z); }
    Bytes piece(const uint8_t* data, size_t length)
    {
        // deflate is called just once below, so the buffer has to hold all the output, the flush
        // marker included.
        Bytes out(deflateBound(&z, length) + 64);
        z.next_in = const_cast<uint8_t*>(data);
        z.avail_in = static_cast<uInt>(length);
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        // The sync flush brings out all the input so far and ends on a whole byte without closing
        // the stream. Later pieces can refer back to earlier ones, so a receiver must inflate them
        // in order with one inflater.
        deflate(&z, Z_SYNC_FLUSH);
        out.resize(out.size() - z.avail_out);
        return out;
    }
};

struct Streams {
    Bytes zlib;                          // one Zlib rectangle
    Bytes zrle;                          // one ZRLE rectangle
    Bytes tight;                         // Tight rectangles of 1920 x 120 on stream 0
    Bytes jpeg;                          // the desktop as JPEG
    Bytes tightJpeg;                     // the same as one Tight rectangle
    // Without the length and control bytes of the rectangles, as a plain inflater wants them.
    Bytes zlibData, zrleData, tightData; // the compressed bytes alone
    // Sizes before compression, against which the inflate references check their result.
    uint64_t zrleInflated = 0, tightInflated = 0;
};

void appendCPixel(Bytes& out, uint32_t pixel)
{
    // The low three bytes, lowest first, with the top byte dropped: 0xFF804020 becomes 20 40 80.
    out.push_back(static_cast<uint8_t>(pixel));
    out.push_back(static_cast<uint8_t>(pixel >> 8));
    out.push_back(static_cast<uint8_t>(pixel >> 16));
}

void appendRun(Bytes& out, uint64_t run)
{
    // Writes the length less one as bytes that add up to it, ended by the first below 255: 300
    // gives 255, 44 and 256 gives 255, 0. A run is at least 1, since the unsigned subtraction
    // would wrap on 0.
    for (run -= 1; run >= 255; run -= 255)
        out.push_back(255);
    out.push_back(static_cast<uint8_t>(run));
}

// Tiles as solid, palette run-length (up to 127 colours) or raw.
Bytes zrleTiles(const std::vector<uint32_t>& picture)
{
    Bytes out;
    for (int64_t ty = 0; ty < kHeight; ty += 64)
        for (int64_t tx = 0; tx < kWidth; tx += 64) {
            // The width divides evenly into 30 tiles, but 1080 = 16 * 64 + 56, so the bottom tiles
            // are 56 high.
            const int64_t w = std::min<int64_t>(64, kWidth - tx), h = std::min<int64_t>(64, kHeight - ty);
            std::vector<uint32_t> tile;
            for (int64_t y = 0; y < h; ++y)
                for (int64_t x = 0; x < w; ++x)
                    tile.push_back(picture[static_cast<size_t>((ty + y) * kWidth + tx + x)]);
            std::map<uint32_t, uint8_t> palette;
            // Indices go out in order of first appearance, and emplace leaves a known colour's
            // index alone. Collecting stops at 128 entries, which is enough to tell that the tile
            // has too many colours for a palette.
            for (uint32_t p : tile)
                if (palette.size() <= 127) palette.emplace(p, static_cast<uint8_t>(palette.size()));
            if (palette.size() == 1) {
                out.push_back(1);
                appendCPixel(out, tile[0]);
            } else if (palette.size() <= 127) {
                // 128 plus the number of colours announces palette run-length: 5 colours give 133,
                // and the range is 130 to 255.
                out.push_back(static_cast<uint8_t>(128 + palette.size()));
                // The map is sorted by colour, but the receiver numbers the palette by position,
                // so the colours are put back in index order.
                std::vector<uint32_t> order(palette.size());
                for (auto [pixel, index] : palette)
                    order[index] = pixel;
                for (uint32_t p : order)
                    appendCPixel(out, p);
                for (size_t i = 0; i < tile.size();) {
                    size_t j = i;
                    // The tile is one flat list, so a run can go on from the end of one row into
                    // the next.
                    while (j < tile.size() && tile[j] == tile[i])
                        ++j;
                    const uint8_t index = palette[tile[i]];
                    if (j - i == 1) {
                        out.push_back(index);
                    } else {
                        // The top bit marks that a length follows. Indices stop at 126, so the bit
                        // is free, and a single pixel goes out as its bare index.
                        out.push_back(static_cast<uint8_t>(index | 128));
                        appendRun(out, j - i);
                    }
                    i = j;
                }
            } else {
                out.push_back(0);
                for (uint32_t p : tile)
                    appendCPixel(out, p);
            }
        }
    return out;
}

Bytes encodeJPEG(const std::vector<uint32_t>& picture)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error manager has to be in place before the create call, which may already report
    // through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer the library allocates the output itself, growing it as needed; it belongs
    // to the caller and is freed below once copied.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBX;
    // The defaults depend on the input colour space, so that is set before; the quality comes
    // after, or the defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 80, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row =
            reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(picture.data() + info.next_scanline * kWidth));
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Writes out the last data and sets the final buffer and size, so neither may be read earlier.
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return out;
}

void appendCompact(Bytes& out, uint32_t n)
{
    // Seven bits a byte, lowest first, the top bit saying that another follows: 10000 = 78 * 128 +
    // 16 becomes 0x90 0x4E. The third byte carries eight bits, so n has to stay below 4194304.
    out.push_back(static_cast<uint8_t>((n & 0x7F) | (n > 0x7F ? 0x80 : 0)));
    if (n > 0x7F) out.push_back(static_cast<uint8_t>(((n >> 7) & 0x7F) | (n > 0x3FFF ? 0x80 : 0)));
    if (n > 0x3FFF) out.push_back(static_cast<uint8_t>(n >> 14));
}

const Streams& streams()
{
    // Made on the first call. The benchmarks call this before their timed loops start, so the
    // encoding is not measured.
    static const Streams made = [] {
        Streams s;
        const std::vector<uint32_t> picture = desktop();
        {
            Deflater d;
            s.zlibData = d.piece(reinterpret_cast<const uint8_t*>(picture.data()), picture.size() * 4);
            putU32(s.zlib, static_cast<uint32_t>(s.zlibData.size()));
            s.zlib.insert(s.zlib.end(), s.zlibData.begin(), s.zlibData.end());
        }
        {
            Deflater d;
            Bytes tiles = zrleTiles(picture);
            s.zrleInflated = tiles.size();
            s.zrleData = d.piece(tiles.data(), tiles.size());
            putU32(s.zrle, static_cast<uint32_t>(s.zrleData.size()));
            s.zrle.insert(s.zrle.end(), s.zrleData.begin(), s.zrleData.end());
        }
        {
            // One deflater for all nine strips, so they form a single zlib stream across the
            // rectangles, and the pieces joined in tightData inflate as one.
            Deflater d;
            // The strip height has to divide 1080, as the inner loop reads 120 full rows each
            // time.
            for (int64_t y = 0; y < kHeight; y += 120) {
                Bytes rows;
                for (int64_t i = y * kWidth; i < (y + 120) * kWidth; ++i)
                    appendCPixel(rows, picture[static_cast<size_t>(i)]);
                s.tightInflated += rows.size();
                Bytes data = d.piece(rows.data(), rows.size());
                // Control byte for basic compression on stream 0 with no stream reset and no
                // filter byte.
                s.tight.push_back(0x00);
                appendCompact(s.tight, static_cast<uint32_t>(data.size()));
                s.tight.insert(s.tight.end(), data.begin(), data.end());
                s.tightData.insert(s.tightData.end(), data.begin(), data.end());
            }
        }
        s.jpeg = encodeJPEG(picture);
        // Control byte for JPEG; the compact length and the image follow.
        s.tightJpeg.push_back(0x90);
        appendCompact(s.tightJpeg, static_cast<uint32_t>(s.jpeg.size()));
        s.tightJpeg.insert(s.tightJpeg.end(), s.jpeg.begin(), s.jpeg.end());
        return s;
    }();
    return made;
}

// Decodes the stream as rectangles of the given height, with a fresh decoder each iteration.
void decode(benchmark::State& state, int32_t encoding, const Bytes& stream, int64_t rectHeight)
{
    auto target = YMake<RFBFramebuffer>(0);
    target->setInternalFormat(kYBitmapFormatBGRA32);
    target->setPhysicalSize(kWidth, kHeight);
    YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(target.get());
    YSmartPtr<YDataInputStream> inner = YDataInputStream::inputStreamWithBytes(stream.data(), stream.size());
    auto source = YMake<RFBNetworkSource>(inner.get());
    RFBPixelFormat format;
    for (auto _ : state) {
        // The data begins with a new zlib stream, so going back to its start and making a new
        // decoder belong together: a used one would still hold the previous round's inflate state.
        inner->seek(0);
        YSmartPtr<RFBDecoder> decoder = RFBDecoder::decoderForEncoding(encoding);
        decoder->setup(source.get(), layer.get());
        // The height has to match how the stream was cut and divide 1080. One decoder takes all
        // the rectangles, since the strips of a Tight stream share their zlib state.
        for (int64_t y = 0; y < kHeight; y += rectHeight)
            if (decoder->decode(format, YIntRect{0, y, kWidth, rectHeight}) != kYResultOK)
                state.SkipWithError("decode failed");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void inflateAll(benchmark::State& state, const Bytes& data, uint64_t inflated)
{
    // The spare room lets output that is longer than expected show up in the total_out check.
    Bytes out(inflated + 64);
    for (auto _ : state) {
        z_stream z{};
        inflateInit(&z);
        z.next_in = const_cast<uint8_t*>(data.data());
        z.avail_in = static_cast<uInt>(data.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        inflate(&z, Z_SYNC_FLUSH);
        // The data ends in a sync flush, not an end of stream, so inflate does not report
        // Z_STREAM_END here; the byte count tells whether all of it came out.
        if (z.total_out != inflated) state.SkipWithError("inflate failed");
        inflateEnd(&z);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_Zlib32(benchmark::State& state)
{
    // Encoding 6, Zlib, with the whole desktop as one rectangle.
    decode(state, 6, streams().zlib, kHeight);
}
BENCHMARK(BM_Zlib32);

void BM_Zlib32Reference_Inflate(benchmark::State& state)
{
    inflateAll(state, streams().zlibData, kWidth * kHeight * 4);
}
BENCHMARK(BM_Zlib32Reference_Inflate);

void BM_ZRLE(benchmark::State& state)
{
    decode(state, 16, streams().zrle, kHeight);
}
BENCHMARK(BM_ZRLE);

void BM_ZRLEReference_Inflate(benchmark::State& state)
{
    inflateAll(state, streams().zrleData, streams().zrleInflated);
}
BENCHMARK(BM_ZRLEReference_Inflate);

void BM_TightBasic(benchmark::State& state)
{
    // 120 is the strip height used in streams(); the two have to change together.
    decode(state, 7, streams().tight, 120);
}
BENCHMARK(BM_TightBasic);

void BM_TightBasicReference_Inflate(benchmark::State& state)
{
    inflateAll(state, streams().tightData, streams().tightInflated);
}
BENCHMARK(BM_TightBasicReference_Inflate);

void BM_TightJPEG(benchmark::State& state)
{
    // The same encoding number as the basic case; the control byte in the data leads the decoder
    // to JPEG.
    decode(state, 7, streams().tightJpeg, kHeight);
}
BENCHMARK(BM_TightJPEG);

void BM_TightJPEGReference_LibjpegBGRX(benchmark::State& state)
{
    const Bytes& jpeg = streams().jpeg;
    Bytes rows(kWidth * 4 * 16);
    for (auto _ : state) {
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, jpeg.data(), jpeg.size());
        jpeg_read_header(&info, TRUE);
        // Reading the header picks a default output format, so this comes after it, and before the
        // start, which fixes the format.
        info.out_color_space = JCS_EXT_BGRX;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            // Each row overwrites the one before, so the reference keeps no whole picture.
            JSAMPROW row = rows.data();
            jpeg_read_scanlines(&info, &row, 1);
        }
        // Valid only once all rows have been read, which the loop above sees to.
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_TightJPEGReference_LibjpegBGRX);

} // namespace
