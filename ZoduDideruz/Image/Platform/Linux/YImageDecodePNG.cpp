// PNG decoding with libpng from memory. libpng reports errors by longjmp, so the function that
// sets the jump point holds nothing that needs a destructor.

#include "ZoduDideruz/Image/Platform/Linux/YImageDecodedPixels.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace {

struct MemoryReader {
    const uint8_t* bytes;
    uint64_t length;
    uint64_t offset;
};

void readFromMemory(png_structp png, png_bytep target, png_size_t count)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > reader->length - reader->offset) png_error(png, "truncated");
    std::memcpy(target, reader->bytes + reader->offset, count);
    reader->offset += count;
}

void quietError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void quietWarning(png_structp, png_const_charp) {}

// The largest side libpng is allowed to read; the pixel cap below is the real limit.
constexpr png_uint_32 kMaxSide = 1u << 24;

} // namespace

YResult YDecodePNG(const uint8_t* bytes, uint64_t length, uint64_t maxBytes, bool bgra, YImageDecodedPixels* out)
{
    if (!bytes || length < 8 || png_sig_cmp(bytes, 0, 8) != 0) return kYResultFail;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    if (!png) return kYResultFail;
    png_infop info = png_create_info_struct(png);
    png_bytep* volatile rows = nullptr;
    MemoryReader reader{bytes, length, 0};
    if (!info || setjmp(png_jmpbuf(png))) {
        png_free(png, rows);
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return kYResultFail;
    }
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, 8u << 20); // text and profile chunks
    png_set_read_fn(png, &reader, readFromMemory);
    png_read_info(png, info);

    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info);
    bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    if (!out->allocate(width, height, maxBytes)) png_error(png, "too large");
    out->bgra = bgra;
    out->hasAlpha = alpha;

    png_set_expand(png); // palette to RGB, small greys to 8 bits, tRNS to alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (bgra) png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) png_error(png, "layout");

    rows = static_cast<png_bytep*>(png_malloc(png, sizeof(png_bytep) * height));
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = out->pixels + static_cast<size_t>(y) * width * 4;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    png_free(png, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return kYResultOK;
}
