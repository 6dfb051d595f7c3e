/*
 * Turns a bitmap into a YBitmapImage and appends it to the caller's data as a PNG or JPEG file,
 * whichever setType chose last. encodeBitmap makes the export and encodeImage checks sizes and
 * quality before handing over to encodePNG or encodeJPEG. Both libraries report errors by a long
 * jump to the setjmp in those two functions, which release the library's state and return
 * kYResultFail. PNG rows are converted to straight RGBA one at a time, while JPEG rows go to the
 * library as they are.
 */
#include "ZoduDideruz/Image/Platform/Linux/YImageEncoderLinux.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YMutableData.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Bitmap/YBitmapImage.h"

#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <vector>

const YClassName YImageEncoderLinux::kClassName = "YImageEncoderLinux";

void YImageEncoderLinux::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YImageEncoder::kClassName, create, 1);
}

YObject* YImageEncoderLinux::create()
{
    return new YImageEncoderLinux();
}

void* YImageEncoderLinux::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // The interface is a second base class with its own place in the object, so the static_cast
    // has to adjust the pointer before it becomes a void pointer.
    if (name == MImageEncoderQuality::kClassName)
        return const_cast<MImageEncoderQuality*>(static_cast<const MImageEncoderQuality*>(this));
    return YImageEncoder::cast(name);
}

bool YImageEncoderLinux::supportsType(YImageType type) const
{
    // As an unsigned number -1 becomes 4294967295, so one comparison refuses negative types as
    // well as 2 and above.
    return static_cast<uint32_t>(type) < 2;
}

YResult YImageEncoderLinux::setType(YImageType type)
{
    // A refused type leaves the previous one in force.
    if (!supportsType(type)) return kYResultFail;
    type_ = type;
    return kYResultOK;
}

YResult YImageEncoderLinux::encodeBitmap(const YBitmap* bitmap, YMutableData* data)
{
    if (!bitmap || !data) return kYResultFail;
    YSmartPtr<YBitmapImage> image = bitmap->createCGImage();
    if (!image) return kYResultFail;
    return encodeImage(image.get(), data);
}

namespace {

// The straight value of a channel premultiplied by alpha (0 < alpha < 255): the middle, or the
// upper of two, of the straight values that premultiply to it, so a colour a decoder premultiplied
// comes back where the stored value allows; 0 and full cover stay 0 and 255, so pure colours stay
// pure. c premultiplies to channel when (2 channel - 1) 255 <= 2 c alpha < (2 channel + 1) 255.
uint32_t unpremultiplied(uint32_t channel, uint32_t alpha)
{
    if (channel == 0) return 0;
    // A channel above its alpha cannot come from premultiplying, and it is held at 255 too.
    if (channel >= alpha) return 255;
    // The added 2 alpha - 1 rounds the division up. For channel 100 and alpha 128, lowest is 51000
    // / 256 rounded up to 200 and highest is 51254 / 256 = 200, so the result is 200.
    const uint32_t lowest = ((2 * channel - 1) * 255 + 2 * alpha - 1) / (2 * alpha);
    const uint32_t highest = ((2 * channel + 1) * 255 - 1) / (2 * alpha);
    return (lowest + highest + 1) / 2;
}

// One picture row as straight RGBA.
void rowToRGBA(const YBitmapImage* image, int64_t y, uint8_t* out)
{
    const uint8_t* in = image->row(y);
    bool bgra = image->layout() == YBitmapImageLayout::BGRA;
    bool premultiplied = image->isPremultiplied();
    for (int64_t x = 0; x < image->width(); ++x, in += 4, out += 4) {
        uint32_t r = in[bgra ? 2 : 0], g = in[1], b = in[bgra ? 0 : 2], a = in[3];
        // Opaque pixels are already straight, and alpha 0 keeps no colour, so both stay out of
        // unpremultiplied, which expects an alpha between them.
        if (premultiplied && a != 255) {
            if (a == 0) {
                r = g = b = 0;
            } else {
                r = unpremultiplied(r, a);
                g = unpremultiplied(g, a);
                b = unpremultiplied(b, a);
            }
        }
        out[0] = static_cast<uint8_t>(r);
        out[1] = static_cast<uint8_t>(g);
        out[2] = static_cast<uint8_t>(b);
        out[3] = static_cast<uint8_t>(a);
    }
}

void appendToData(png_structp png, png_bytep bytes, png_size_t length)
{
    auto* data = static_cast<YMutableData*>(png_get_io_ptr(png));
    // png_error does not return: it goes through pngError back to the setjmp in encodePNG, so
    // libpng never carries on after a lost write.
    if (data->appendBytes(bytes, length) != kYResultOK) png_error(png, "out of memory");
}

// The output is in memory, so there is nothing to flush. Given a null callback libpng would use
// its own, which takes the io pointer for a FILE.
void flushNothing(png_structp) {}

void pngError(png_structp png, png_const_charp)
{
    // libpng requires its error handler not to return, so this jumps; the message is dropped.
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// row must hold width x 4 bytes. The caller owns it, so the jump out of libpng passes over no C++
// object that needs destroying.
YResult encodePNG(const YBitmapImage* image, YMutableData* data, uint8_t* row)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) return kYResultFail;
    png_infop info = png_create_info_struct(png);
    // Errors in the calls below land here a second time. png and info are not changed after
    // setjmp, so their values are still good for the cleanup.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return kYResultFail;
    }
    png_set_write_fn(png, data, appendToData, flushNothing);
    png_set_compression_level(png, YImageEncoderLinux::kPNGCompressionLevel);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image->width()), static_cast<png_uint_32>(image->height()), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int64_t y = 0; y < image->height(); ++y) {
        rowToRGBA(image, y, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return kYResultOK;
}

// base must stay the first member, because jpegFail casts libjpeg's pointer to it back to the
// whole struct to find the jump buffer.
struct JPEGErrors {
    jpeg_error_mgr base;
    jmp_buf jump;
};

void jpegFail(j_common_ptr info)
{
    longjmp(reinterpret_cast<JPEGErrors*>(info->err)->jump, 1);
}

void jpegSilent(j_common_ptr) {}

YResult encodeJPEG(const YBitmapImage* image, YMutableData* data, int quality)
{
    jpeg_compress_struct info;
    JPEGErrors errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpegFail;
    errors.base.output_message = jpegSilent;
    // libjpeg updates the buffer through its address, so it lives in memory across the jump.
    unsigned char* buffer = nullptr;
    unsigned long outputLength = 0;
    jpeg_create_compress(&info);
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        free(buffer);
        return kYResultFail;
    }
    // Starting from a null buffer, libjpeg allocates the memory itself and leaves it to the
    // caller, so it is freed on the success path and after a jump.
    jpeg_mem_dest(&info, &buffer, &outputLength);
    info.image_width = static_cast<JDIMENSION>(image->width());
    info.image_height = static_cast<JDIMENSION>(image->height());
    info.input_components = 4;
    // Both colour spaces have four bytes a pixel and ignore the fourth, so alpha is dropped and
    // premultiplied colours look composed over black.
    info.in_color_space = image->layout() == YBitmapImageLayout::BGRA ? JCS_EXT_BGRX : JCS_EXT_RGBX;
    // The defaults depend on in_color_space, so that is set first; they also set a quality, so
    // jpeg_set_quality has to follow.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image->row(info.next_scanline));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // Nothing reaches data until the file is finished, so an error inside libjpeg adds no bytes.
    YResult result = data->appendBytes(buffer, outputLength);
    jpeg_destroy_compress(&info);
    free(buffer);
    return result == kYResultOK ? kYResultOK : kYResultFail;
}

} // namespace

YResult YImageEncoderLinux::encodeImage(const YBitmapImage* image, YMutableData* data) const
{
    // 0x7FFFFFFF is the largest side PNG allows, and it keeps the casts to 32 bits exact.
    if (!image || !data || image->width() <= 0 || image->height() <= 0 || image->width() > 0x7FFFFFFF ||
        image->height() > 0x7FFFFFFF)
        return kYResultFail;
    if (type_ == kYImageTypePNG) {
        std::vector<uint8_t> row(static_cast<size_t>(image->width()) * 4);
        return encodePNG(image, data, row.data());
    }
    if (type_ == kYImageTypeJPEG) {
        if (image->width() > JPEG_MAX_DIMENSION || image->height() > JPEG_MAX_DIMENSION) return kYResultFail;
        // NaN would pass through std::clamp and has no integer value, so qualities that are not
        // finite count as 0.7. Finite ones are clamped: 7.0 gives 100 and -5.0 gives 1.
        float q = std::isfinite(quality_) ? quality_ : 0.7f;
        int quality = static_cast<int>(std::lround(std::clamp(q * 100.0f, 1.0f, 100.0f)));
        return encodeJPEG(image, data, quality);
    }
    return kYResultFail;
}
