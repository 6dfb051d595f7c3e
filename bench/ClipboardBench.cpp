// Clipboard conversions, each next to its reference: a 3840 x 2160 32-bit DIB to PNG against
// libpng encoding the same pixels at the same zlib level and filters, and the provide payload of
// a 16 MiB text against zlib's level-9 deflate of the same bytes ending on a sync flush.
// Compare the times pairwise.

#include "Engine/RFB/Session/RFBClipboard.h"
#include "Engine/Clipboard/HVClipboard.h"
#include "RizuDuvadudova/YMutableData.h"
#include "ZoduDideruz/Image/Platform/Linux/YImageEncoderLinux.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int64_t kWidth = 3840;
constexpr int64_t kHeight = 2160;

// Screenshot-like pixels (B, G, R, A): flat panels, a gradient bar and fine detail.
uint8_t channel(int64_t x, int64_t y, int c)
{
    bool panel = (x / 480 + y / 270) % 2 == 0;
    if (c == 0) return uint8_t(y < 80 ? 200 - y : panel ? 236 : 250);
    if (c == 1) return uint8_t(panel ? 232 : 245);
    if (c == 2) return uint8_t(((x * 7) ^ (y * 13)) % 97 < 3 ? 20 : 230);
    return 255;
}

// The DIB: 40-byte header, rows bottom-up.
const std::vector<uint8_t>& screenDIB()
{
    static const std::vector<uint8_t> dib = [] {
        std::vector<uint8_t> b(40 + kWidth * kHeight * 4, 0);
        auto put = [&b](size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
        put(0, 40);
        put(4, uint32_t(kWidth));
        put(8, uint32_t(kHeight));
        b[12] = 1;
        b[14] = 32;
        for (int64_t row = 0; row < kHeight; ++row)
            for (int64_t x = 0; x < kWidth; ++x)
                for (int c = 0; c < 4; ++c)
                    b[40 + (row * kWidth + x) * 4 + c] = channel(x, kHeight - 1 - row, c);
        return b;
    }();
    return dib;
}

void BM_DIBToPNG_Clipboard(benchmark::State& state)
{
    const std::vector<uint8_t>& dib = screenDIB();
    YSmartPtr<YData> data = YData::dataWithBytesNoCopy(const_cast<uint8_t*>(dib.data()), dib.size(), false);
    for (auto _ : state) {
        YSmartPtr<YData> png = HVClipboard::dibToPNG(data.get());
        benchmark::DoNotOptimize(png.get());
    }
}
BENCHMARK(BM_DIBToPNG_Clipboard)->Unit(benchmark::kMillisecond);

void appendVector(png_structp png, png_bytep bytes, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), bytes, bytes + length);
}

void flushNothing(png_structp) {}

// libpng straight from the DIB rows (bottom-up, B G R A), as RGBA at the encoder's level.
void BM_DIBToPNG_Libpng(benchmark::State& state)
{
    const std::vector<uint8_t>& dib = screenDIB();
    for (auto _ : state) {
        std::vector<uint8_t> out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_write_fn(png, &out, appendVector, flushNothing);
        png_set_compression_level(png, YImageEncoderLinux::kPNGCompressionLevel);
        png_set_IHDR(png, info, png_uint_32(kWidth), png_uint_32(kHeight), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        png_set_bgr(png);
        for (int64_t y = 0; y < kHeight; ++y)
            png_write_row(png, const_cast<uint8_t*>(dib.data() + 40 + (kHeight - 1 - y) * kWidth * 4));
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_DIBToPNG_Libpng)->Unit(benchmark::kMillisecond);

// 16 MiB of prose-like text with CR LF line ends (so the payload needs no conversion).
const std::string& bigText()
{
    static const std::string text = [] {
        static const char* const words[] = {"remote", "desktop", "clipboard", "the",    "of",
                                            "screen", "copy",    "paste",     "window", "server",
                                            "client", "text",    "and",       "a"};
        std::string t;
        t.reserve(16u << 20);
        uint32_t seed = 12345;
        while (t.size() < (16u << 20) - 16) {
            seed = seed * 1103515245 + 12345;
            t += words[(seed >> 16) % 14];
            t += (seed >> 8) % 11 == 0 ? "\r\n" : " ";
        }
        t.resize(16u << 20);
        return t;
    }();
    return text;
}

void BM_ProvidePayload_Clipboard(benchmark::State& state)
{
    auto clipboard = YMake<RFBClipboard>();
    clipboard->setServerCaps(RFBClipboard::kActionCaps | RFBClipboard::kFormatText, 0, 0, 0, 0);
    const std::string& text = bigText();
    clipboard->setDataForType(HVClipboard::kUTF8TextType,
                              YData::dataWithBytes(text.data(), text.size()).get());
    for (auto _ : state) {
        uint32_t flags = 0;
        YSmartPtr<YData> data;
        clipboard->providePayload(&flags, &data);
        benchmark::DoNotOptimize(data.get());
    }
}
BENCHMARK(BM_ProvidePayload_Clipboard)->Unit(benchmark::kMillisecond);

void BM_ProvidePayload_ZlibLevel9(benchmark::State& state)
{
    const std::string& text = bigText();
    for (auto _ : state) {
        z_stream z{};
        deflateInit(&z, 9);
        std::vector<uint8_t> out(deflateBound(&z, uLong(text.size())) + 16);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        z.avail_in = uInt(text.size());
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        deflate(&z, Z_SYNC_FLUSH);
        deflateEnd(&z);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ProvidePayload_ZlibLevel9)->Unit(benchmark::kMillisecond);

} // namespace
