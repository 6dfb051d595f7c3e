// Image coders, text measuring and thumbnails, each next to its reference: PNG decoding against a
// direct libpng decode plus premultiplying, JPEG decoding against direct libjpeg-turbo, PNG
// encoding against direct libpng at the same zlib level, sizeOfText against
// pango_layout_get_pixel_size on a cached layout, and a 1920 x 1080 thumbnail into 256 x 160
// against the canvas scale and the libpng encode measured apart, and the screenshot's PNG writer
// against libpng at its default settings writing the same RGB file, and the writer's peak memory
// for a large screen written to a file as it is encoded. Compare the times pairwise.

#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/Bitmap/YFont.h"
#include "ZoduDideruz/Drawing/Platform/Linux/YBitmapCairo.h"
#include "ZoduDideruz/Font/Platform/Linux/YFontPango.h"
#include "ZoduDideruz/Image/Platform/Linux/YImageEncoderLinux.h"
#include "ZoduDideruz/Image/YImageDecoder.h"
#include "ZoduDideruz/Image/YImageEncoder.h"
#include "ZoduDideruz/Image/YPNGWriter.h"
#include "ZoduDideruz/Image/YThumbnailer.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <jpeglib.h>
#include <pango/pangocairo.h>
#include <png.h>

#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The large screen further down is tiled from pictures of this size: 7680 x 4320 is exactly four
// across and four down, so changing these figures must keep that division even.
constexpr int64_t kWidth = 1920;
constexpr int64_t kHeight = 1080;
const char kLabel[] = "Connect to the remote desktop!"; // 30 characters

// A screenshot-like picture: flat panels, a gradient title bar and fine detail.
YSmartPtr<YBitmapGeneric> screenshot()
{
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatBGRA32);
    bitmap->setSize(kWidth, kHeight);
    for (int64_t y = 0; y < kHeight; ++y) {
        uint8_t* row = bitmap->pixelsOfRow(y);
        for (int64_t x = 0; x < kWidth; ++x) {
            uint8_t* p = row + x * 4;
            // Panels form a checkerboard of 240 x 135 pixel cells, 8 by 8 over the picture. At x =
            // 250, y = 0 the sum is 1 + 0, which is odd, so the pixel gets the lighter colour.
            bool panel = (x / 240 + y / 135) % 2 == 0;
            // Bytes are in the order blue, green, red, alpha. The title bar fades only in blue,
            // from 200 in row 0 down to 83 in row 39, so the value stays within a byte.
            p[0] = static_cast<uint8_t>(y < 40 ? 200 - y * 3 : panel ? 236 : 250);
            p[1] = static_cast<uint8_t>(panel ? 232 : 245);
            // The fine detail: a scattered pattern in which roughly 3 pixels in 97 get a dark red
            // value. It depends only on x and y, so every call makes the same picture.
            p[2] = static_cast<uint8_t>(((x * 7) ^ (y * 13)) % 97 < 3 ? 20 : 230);
            p[3] = 255;
        }
    }
    return bitmap;
}

// Makes the input file for the decoding benchmarks. Both sides of a pair call this with the same
// type, so they decode the same file. The bytes are copied out because data is released on return.
std::vector<uint8_t> encoded(YImageType type)
{
    YSmartPtr<YBitmapGeneric> picture = screenshot();
    YSmartPtr<YMutableData> data = YMutableData::data();
    YImageEncoder::encodeBitmap(picture.get(), data.get(), type);
    const auto* bytes = static_cast<const uint8_t*>(data->bytes());
    return std::vector<uint8_t>(bytes, bytes + data->length());
}

void BM_DecodePNG_Decoder(benchmark::State& state)
{
    std::vector<uint8_t> file = encoded(kYImageTypePNG);
    YSmartPtr<YData> data = YData::dataWithBytes(file.data(), file.size());
    // One bitmap takes the result of every iteration, just as the reference reuses its pixel
    // buffer.
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatBGRA32);
    for (auto _ : state)
        benchmark::DoNotOptimize(YImageDecoder::decodeImage(data.get(), bitmap.get()));
}
BENCHMARK(BM_DecodePNG_Decoder)->Unit(benchmark::kMillisecond);

void BM_DecodePNG_LibpngPremultiply(benchmark::State& state)
{
    std::vector<uint8_t> file = encoded(kYImageTypePNG);
    std::vector<uint8_t> pixels(kWidth * kHeight * 4);
    for (auto _ : state) {
        png_image image;
        // The simplified libpng API expects a cleared structure with only the version filled in
        // before reading begins.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, file.data(), file.size());
        // Beginning the read fills in the file's own format; overwriting it before the finish asks
        // libpng to convert to BGRA while it decodes.
        image.format = PNG_FORMAT_BGRA;
        // A row stride of 0 means tightly packed rows, which is how pixels is sized: 1920 x 1080 x
        // 4 bytes.
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            uint32_t a = pixels[i + 3];
            // Full alpha leaves a colour as it is, since (c * 255 + 127) / 255 gives c again. The
            // test picture is opaque throughout, so here the pass costs one test per pixel.
            if (a == 255) continue;
            // Adding 127 rounds to the nearest value instead of cutting off: colour 200 at alpha
            // 128 gives (25600 + 127) / 255 = 100.
            for (int c = 0; c < 3; ++c)
                pixels[i + c] = static_cast<uint8_t>((pixels[i + c] * a + 127) / 255);
        }
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_DecodePNG_LibpngPremultiply)->Unit(benchmark::kMillisecond);

void BM_DecodeJPEG_Decoder(benchmark::State& state)
{
    std::vector<uint8_t> file = encoded(kYImageTypeJPEG);
    YSmartPtr<YData> data = YData::dataWithBytes(file.data(), file.size());
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatBGRA32);
    for (auto _ : state)
        benchmark::DoNotOptimize(YImageDecoder::decodeImage(data.get(), bitmap.get()));
}
BENCHMARK(BM_DecodeJPEG_Decoder)->Unit(benchmark::kMillisecond);

void BM_DecodeJPEG_LibjpegTurbo(benchmark::State& state)
{
    std::vector<uint8_t> file = encoded(kYImageTypeJPEG);
    std::vector<uint8_t> pixels(kWidth * kHeight * 4);
    for (auto _ : state) {
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        // The error manager has to be in place before the decompressor is created, because
        // creating it can already report errors through it.
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), file.size());
        jpeg_read_header(&info, TRUE);
        // This must stand between reading the header, which sets a default output colour space,
        // and starting decompression, which fixes it. The BGRA output is a libjpeg-turbo extension
        // and saves a separate conversion pass.
        info.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = pixels.data() + info.output_scanline * info.output_width * 4;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_DecodeJPEG_LibjpegTurbo)->Unit(benchmark::kMillisecond);

void BM_EncodePNG_Encoder(benchmark::State& state)
{
    YSmartPtr<YBitmapGeneric> picture = screenshot();
    // The encoder is made once and reused, while each iteration gets a new, empty output, so the
    // growth of that buffer is timed here as it is in the libpng benchmark.
    YSmartPtr<YImageEncoder> encoder = YImageEncoder::encoderForType(kYImageTypePNG);
    for (auto _ : state) {
        YSmartPtr<YMutableData> data = YMutableData::data();
        benchmark::DoNotOptimize(encoder->encodeBitmap(picture.get(), data.get()));
    }
}
BENCHMARK(BM_EncodePNG_Encoder)->Unit(benchmark::kMillisecond);

void appendVector(png_structp png, png_bytep bytes, png_size_t length)
{
    // The pointer is the one handed to png_set_write_fn, so every caller that installs this
    // function must pass a std::vector<uint8_t> with it.
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), bytes, bytes + length);
}

// Not the same as passing null: libpng would then fall back to its own flush, which treats the
// output pointer as a FILE, and here it is a vector.
void flushNothing(png_structp) {}

// libpng writing BGRA rows at the encoder's zlib level.
void libpngEncode(const YBitmap* picture, std::vector<uint8_t>* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, out, appendVector, flushNothing);
    // Uses the encoder's own constant, so the two stay comparable when the level is changed;
    // otherwise the times would mostly show the difference in zlib effort.
    png_set_compression_level(png, YImageEncoderLinux::kPNGCompressionLevel);
    YIntSize size = picture->size();
    png_set_IHDR(png, info, static_cast<png_uint_32>(size.width), static_cast<png_uint_32>(size.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The header promises RGBA while the bitmap holds BGRA, so libpng is told to swap red and blue
    // in each row as it is written.
    png_set_bgr(png);
    for (int64_t y = 0; y < size.height; ++y)
        png_write_row(png, picture->pixelsOfRow(y));
    png_write_end(png, info);
    // Frees both structures and sets the two local pointers to null.
    png_destroy_write_struct(&png, &info);
}

void BM_EncodePNG_Libpng(benchmark::State& state)
{
    YSmartPtr<YBitmapGeneric> picture = screenshot();
    for (auto _ : state) {
        std::vector<uint8_t> out;
        libpngEncode(picture.get(), &out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_EncodePNG_Libpng)->Unit(benchmark::kMillisecond);

// A 1920 x 1080 screen of the three kinds a desktop shows: a smooth gradient across the top, text
// on a light window in the middle, and a band of noise (a photograph's grain) at the bottom.
YSmartPtr<YBitmapGeneric> gradientTextNoiseScreen()
{
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatBGRA32);
    bitmap->setSize(kWidth, kHeight);
    // A fixed start makes the noise, and so the file size, the same in every run. It must not be
    // 0, as the shift and xor steps below would then give 0 for ever.
    uint32_t seed = 2463534242u;
    for (int64_t y = 0; y < kHeight; ++y) {
        uint8_t* row = bitmap->pixelsOfRow(y);
        for (int64_t x = 0; x < kWidth; ++x) {
            uint8_t* p = row + x * 4;
            if (y < 360) {
                // The divisors are chosen so that each channel runs over the whole range from 0 to
                // 255: x ends at 1919, y at 359, and their sum at 2278, which is kWidth + 358.
                p[0] = static_cast<uint8_t>(x * 255 / (kWidth - 1));
                p[1] = static_cast<uint8_t>(y * 255 / 359);
                p[2] = static_cast<uint8_t>((x + y) * 255 / (kWidth + 358));
            } else if (y < 720) {
                // Lines of glyph-like strokes, 18 pixels apart, with gaps between words.
                const int64_t line = (y - 360) % 18, column = x % 9;
                // Ink is possible in rows 3 to 13 of each 18, and every seventh block of 54 pixels
                // stays blank. Inside a 9 pixel cell, columns 1 and 5 are always inked. In every
                // third cell rows 3 and 8 are inked right across as well; in the other cells it is
                // all rows except those two. At row 5, the cell at x = 0 shows two strokes and the
                // cell at x = 9 is filled.
                const bool ink = line >= 3 && line < 14 && (x / 54) % 7 != 6 &&
                                 ((column == 1 || column == 5) || (line == 3 || line == 8) == ((x / 9) % 3 == 0));
                const uint8_t v = ink ? 24 : 248;
                p[0] = p[1] = p[2] = v;
            } else {
                // One generator step per noise pixel; its three low bytes become the colours.
                // Neighbouring pixels then have little in common, which makes this band the hard
                // part for a compressor.
                seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
                p[0] = static_cast<uint8_t>(seed), p[1] = static_cast<uint8_t>(seed >> 8);
                p[2] = static_cast<uint8_t>(seed >> 16);
            }
            p[3] = 255;
        }
    }
    return bitmap;
}

void BM_WriteScreenshotPNG(benchmark::State& state)
{
    YSmartPtr<YBitmapGeneric> picture = gradientTextNoiseScreen();
    // Only describes the bitmap's memory by its first row and its stride, so picture has to
    // outlive it.
    const YPNGWriter::Pixels pixels{picture->pixelsOfRow(0), kWidth, kHeight, picture->bytesPerRow(),
                                    kYBitmapFormatBGRA32};
    uint64_t size = 0;
    for (auto _ : state) {
        YSmartPtr<YMutableData> data = YMutableData::data();
        if (YPNGWriter::writeOpaque(pixels, data.get()) != kYResultOK) state.SkipWithError("write failed");
        size = data->length();
        benchmark::DoNotOptimize(data->bytes());
    }
    // The file size is reported next to the time, because a faster writer may simply compress
    // less; the reference reports the same counter.
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_WriteScreenshotPNG)->Unit(benchmark::kMillisecond);

// libpng with nothing set but the format: the BGRX rows written as RGB.
void BM_WriteScreenshotPNGReference_LibpngDefault(benchmark::State& state)
{
    YSmartPtr<YBitmapGeneric> picture = gradientTextNoiseScreen();
    uint64_t size = 0;
    for (auto _ : state) {
        std::vector<uint8_t> out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_write_fn(png, &out, appendVector, flushNothing);
        // The file has three channels per pixel, unlike libpngEncode above, so that its contents
        // match what the opaque writer is compared on.
        png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        png_set_bgr(png);
        // The rows have four bytes per pixel and the file three. On writing, this call makes
        // libpng drop the byte after each colour triple; the filler value 0 is not used in that
        // direction.
        png_set_filler(png, 0, PNG_FILLER_AFTER);
        for (int64_t y = 0; y < kHeight; ++y)
            png_write_row(png, picture->pixelsOfRow(y));
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_WriteScreenshotPNGReference_LibpngDefault)->Unit(benchmark::kMillisecond);

// The writer's peak memory for a 7680 x 4320 screen (133 MB, the 1080p screen above tiled), in a
// child process of its own: how far writing the PNG file raises the peak resident size above the
// screen made before it (over_screen_MB, target <= 40), written to the file as it is encoded
// against the whole file made in memory first and then written.
// The process's resident kilobytes of /proc/self/status: "VmHWM" its peak, "VmRSS" now.
long residentKilobytes(const char* field)
{
    // Stays at -1 when the status file can't be opened or has no such field, as sscanf leaves it
    // alone on a line that doesn't match.
    long kilobytes = -1;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        // For "VmRSS" this becomes "VmRSS: %ld kB". The blank in the pattern matches any run of
        // spaces or tabs, and sscanf returns 1 as soon as the number is read.
        const std::string format = std::string(field) + ": %ld kB";
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, format.c_str(), &kilobytes) == 1) break;
        std::fclose(status);
    }
    return kilobytes;
}

// The child's figure, in kilobytes (-1 when it failed).
long writeLargeScreenInChild(bool streamed)
{
    constexpr int64_t kLargeWidth = 7680, kLargeHeight = 4320;
    // Made before the fork, so the child inherits the finished tile and drawing it does not count
    // towards the child's figure. Being static, it is drawn only once for both benchmarks.
    static const YSmartPtr<YBitmapGeneric> tile = gradientTextNoiseScreen();
    int ends[2];
    if (pipe(ends) != 0) return -1;
    // Each figure gets a new process because a peak never falls again: measured in one process,
    // the larger of two runs would hide the smaller one.
    const pid_t child = fork();
    if (child == 0) {
        // The vector fills its 132710400 bytes with zeros, and the tiling then writes all of them,
        // so the screen is already resident when the starting figure is taken.
        std::vector<uint8_t> screen(size_t(kLargeWidth * 4 * kLargeHeight));
        // Each row is put together from four copies of one tile row, and the tile starts again
        // every 1080 rows: row 1085 of the screen is row 5 of the tile.
        for (int64_t y = 0; y < kLargeHeight; ++y)
            for (int64_t x = 0; x < kLargeWidth; x += kWidth)
                std::memcpy(&screen[size_t((y * kLargeWidth + x) * 4)], tile->pixelsOfRow(y % kHeight), kWidth * 4);
        const YPNGWriter::Pixels pixels{screen.data(), kLargeWidth, kLargeHeight, kLargeWidth * 4, kYBitmapFormatBGRA32};
        char path[] = "/tmp/imagebench-XXXXXX";
        const int fd = mkstemp(path);
        // The name goes at once but the open descriptor keeps the file usable; it disappears when
        // the child ends, so there is nothing to clean up on any path.
        unlink(path);
        // Current size before, peak size after: with 160000 kB here and a peak of 190000 kB later,
        // the writer raised it by 30000 kB. Taking this any earlier would count the screen too.
        const long before = residentKilobytes("VmRSS");
        bool written = false;
        if (streamed) {
            written = YPNGWriter::writeOpaque(pixels, fd) == kYResultOK;
        } else {
            // The finished file sits in memory as a whole before a byte is written, so its size is
            // part of the peak. A short write counts as a failure.
            YSmartPtr<YMutableData> data = YMutableData::data();
            written = YPNGWriter::writeOpaque(pixels, data.get()) == kYResultOK &&
                      write(fd, data->bytes(), data->length()) == ssize_t(data->length());
        }
        const long raised = written ? residentKilobytes("VmHWM") - before : -1;
        // _exit leaves without running exit handlers or flushing stdio buffers inherited from the
        // parent, which would otherwise print the parent's pending output a second time.
        _exit(write(ends[1], &raised, sizeof raised) == sizeof raised ? 0 : 1);
    }
    // The parent gives up its write end before reading. If it kept it, a child that died without
    // an answer would leave the read waiting for ever instead of seeing the end of the pipe.
    close(ends[1]);
    long raised = -1;
    // If the fork failed, the read is not tried at all. Anything but one complete long is turned
    // into -1, the same value the child sends for a failed write.
    if (child < 0 || read(ends[0], &raised, sizeof raised) != sizeof raised) raised = -1;
    close(ends[0]);
    // Collects the ended child so that it doesn't stay behind as a zombie; its exit status is not
    // needed, as the pipe has already told success from failure.
    if (child > 0) waitpid(child, nullptr, 0);
    return raised;
}

void peakOfLargeScreen(benchmark::State& state, bool streamed)
{
    long raised = -1;
    for (auto _ : state)
        raised = writeLargeScreenInChild(streamed);
    if (raised < 0) return state.SkipWithError("the child could not write the file");
    // The kernel's kilobytes are 1024 bytes and the counter is in millions of bytes: 30000 kB
    // becomes 30.72.
    state.counters["over_screen_MB"] = double(raised) * 1024 / 1e6;
}

void BM_WriteScreenshotPNGPeakMemory7680x4320(benchmark::State& state)
{
    peakOfLargeScreen(state, true);
}
// A single iteration is enough, since the result is the memory counter. The time shown also
// includes the fork and building the screen.
BENCHMARK(BM_WriteScreenshotPNGPeakMemory7680x4320)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WholeFileInMemoryReference7680x4320(benchmark::State& state)
{
    peakOfLargeScreen(state, false);
}
BENCHMARK(BM_WholeFileInMemoryReference7680x4320)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SizeOfText_Bitmap(benchmark::State& state)
{
    YSmartPtr<YFont> font = YFont::fontWithName(YString::stringWithUTF8String("Helvetica").get(), 13);
    YSmartPtr<YString> label = YString::stringWithUTF8String(kLabel);
    // The bitmap is given a pixel format but no size, since it is used here only to measure text.
    YSmartPtr<YBitmapCairo> bitmap = YMake<YBitmapCairo>();
    bitmap->setPixelFormat(kYBitmapFormatBGRA32);
    // The bounds of 1000000 in both directions are far beyond a 30 character label, so they don't
    // limit the result.
    for (auto _ : state)
        benchmark::DoNotOptimize(bitmap->sizeOfText(label.get(), font.get(), 0, YSize{1000000, 1000000}));
}
BENCHMARK(BM_SizeOfText_Bitmap);

void BM_SizeOfText_PangoCachedLayout(benchmark::State& state)
{
    YSmartPtr<YFont> font = YFont::fontWithName(YString::stringWithUTF8String("Helvetica").get(), 13);
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    PangoLayout* layout = pango_layout_new(context);
    // The description comes from the same YFont that the bitmap benchmark uses, so both measure in
    // the same font and size.
    pango_layout_set_font_description(layout, YCastPtr<YFontPango>(font.get())->pangoDescription());
    for (auto _ : state) {
        int width = 0, height = 0;
        // Setting the text again makes Pango drop the lines it had worked out, so each iteration
        // lays the label out anew instead of reading back a stored size. The -1 tells it that the
        // text ends with a zero byte.
        pango_layout_set_text(layout, kLabel, -1);
        pango_layout_get_pixel_size(layout, &width, &height);
        benchmark::DoNotOptimize(width + height);
    }
    // The layout holds its own reference to the context, so both have to be released here.
    g_object_unref(layout);
    g_object_unref(context);
}
BENCHMARK(BM_SizeOfText_PangoCachedLayout);

void BM_Thumbnail_Thumbnailer(benchmark::State& state)
{
    YSmartPtr<YBitmapGeneric> picture = screenshot();
    YSmartPtr<YImageEncoder> encoder = YImageEncoder::encoderForType(kYImageTypePNG);
    // The thumbnailer and its encoder are set up once; the loop measures only the making of
    // thumbnails.
    YSmartPtr<YThumbnailer> thumbnailer = YThumbnailer::thumbnailerWithSize(256, 160, encoder.get());
    for (auto _ : state)
        benchmark::DoNotOptimize(thumbnailer->thumbnailOfBitmap(picture.get(), 3, 0));
}
BENCHMARK(BM_Thumbnail_Thumbnailer)->Unit(benchmark::kMicrosecond);

// The reference: the canvas scale, then libpng on its result.
void BM_Thumbnail_CanvasScaleAndLibpng(benchmark::State& state)
{
    YSmartPtr<YBitmapGeneric> picture = screenshot();
    YSmartPtr<YBitmapGeneric> small = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatBGRA32);
    // Asks the thumbnailer for the fitted size instead of working it out here, so both benchmarks
    // scale to the same dimensions.
    YIntSize fit = YThumbnailer::fitSize(kWidth, kHeight, 256, 160);
    small->setSize(fit.width, fit.height);
    // The canvas draws straight into small, and each iteration paints over the whole of it, so no
    // clearing is needed between rounds.
    YBitmapCanvas canvas(small.get());
    for (auto _ : state) {
        canvas.drawBitmapRect(picture.get(), YIntRect{0, 0, kWidth, kHeight}, YIntRect{0, 0, fit.width, fit.height});
        std::vector<uint8_t> out;
        // Encodes the scaled picture at the same zlib level as the PNG encoder in the benchmark
        // above, so what is left between the two times is mainly the thumbnailer's own work.
        libpngEncode(small.get(), &out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Thumbnail_CanvasScaleAndLibpng)->Unit(benchmark::kMicrosecond);

} // namespace
