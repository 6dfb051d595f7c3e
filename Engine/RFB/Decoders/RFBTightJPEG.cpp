#include "Engine/RFB/Decoders/RFBTightJPEG.h"

#include "RizuDuvadudova/YLog.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

constexpr const char* kRFBTightJPEGTag = "RFBDecoderTight";

// The error manager first, so libjpeg's pointer to it is a pointer to the whole record.
// `held` is the framebuffer lock while lines are decoded under it, so that leaving by longjmp
// can release it.
struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf escape;
    YMutexInline* held;
};

// The memory source with its "ran out" mark.
struct MemorySource {
    jpeg_source_mgr base;
    const uint8_t* data;
    size_t length;
    bool exhausted;
};

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void leave(j_common_ptr info)
{
    longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

void quiet(j_common_ptr) {}

void initSource(j_decompress_ptr) {}

// Data that runs out gets an end-of-image marker, as libjpeg's own sources do, and the mark.
boolean fillInput(j_decompress_ptr info)
{
    MemorySource* source = reinterpret_cast<MemorySource*>(info->src);
    source->exhausted = true;
    source->base.next_input_byte = kEndOfImage;
    source->base.bytes_in_buffer = sizeof kEndOfImage;
    return TRUE;
}

void skipInput(j_decompress_ptr info, long count)
{
    MemorySource* source = reinterpret_cast<MemorySource*>(info->src);
    if (count == 0) return;
    if (count < 0 || static_cast<size_t>(count) > source->base.bytes_in_buffer) {
        fillInput(info);
        return;
    }
    source->base.next_input_byte += count;
    source->base.bytes_in_buffer -= static_cast<size_t>(count);
}

void termSource(j_decompress_ptr) {}

// Data that ends with the end-of-image marker never runs out while the scan lines are decoded:
// the entropy decoder stops at a marker and reads nothing past it.
bool endsWithEndOfImage(const uint8_t* data, size_t length)
{
    return length >= 2 && data[length - 2] == 0xFF && data[length - 1] == JPEG_EOI;
}

// Whether the rectangle can take rows straight from the library: a 32-bit picture that holds it.
bool takesRowsDirectly(RFBFramebuffer* framebuffer, YIntRect rect)
{
    const YIntSize size = framebuffer->size();
    return YBitmapIs32Bit(framebuffer->pixelFormat()) && rect.x >= 0 && rect.y >= 0 &&
           rect.x + rect.width <= size.width && rect.y + rect.height <= size.height;
}

bool readBatch(jpeg_decompress_struct* info, YIntRect rect, RFBFramebuffer* framebuffer,
               YBitmapPixelFormat format);

// Up to a batch of lines decoded into the framebuffer's own rows, under its lock; false when the
// picture changed under the decoder (then nothing was written).
bool readIntoFramebuffer(jpeg_decompress_struct* info, YIntRect rect, RFBFramebuffer* framebuffer,
                         YBitmapPixelFormat format)
{
    ErrorManager* errors = reinterpret_cast<ErrorManager*>(info->err);
    errors->held = &framebuffer->lock();
    errors->held->lock();
    const bool done = readBatch(info, rect, framebuffer, format);
    errors->held->unlock();
    errors->held = nullptr;
    return done;
}

bool readBatch(jpeg_decompress_struct* info, YIntRect rect, RFBFramebuffer* framebuffer,
               YBitmapPixelFormat format)
{
    constexpr JDIMENSION kBatch = 16;
    if (framebuffer->pixelFormat() != format || !takesRowsDirectly(framebuffer, rect)) return false;
    uint8_t* base = framebuffer->pixelData();
    const int64_t stride = framebuffer->rowBytes();
    const JDIMENSION line = info->output_scanline;
    const JDIMENSION count = std::min(kBatch, info->output_height - line);
    JSAMPROW rows[kBatch];
    for (JDIMENSION i = 0; i < count; ++i)
        rows[i] = base + (rect.y + static_cast<int64_t>(line + i)) * stride + rect.x * 4;
    for (JDIMENSION done = 0; done < count;) {
        const JDIMENSION got = jpeg_read_scanlines(info, rows + done, count - done);
        if (got == 0) return false;
        done += got;
    }
    return true;
}

// Everything between setjmp and the library's calls is plain data, so leaving by longjmp skips
// no destructor; the framebuffer's lock, when held, is released on the way out.
YResult run(jpeg_decompress_struct* info, MemorySource* source, YIntRect rect, RFBFramebuffer* framebuffer,
            uint8_t* row)
{
    jpeg_read_header(info, TRUE);
    if (static_cast<int64_t>(info->image_width) != rect.width ||
        static_cast<int64_t>(info->image_height) != rect.height) {
        YLog(kRFBTightJPEGTag, nullptr, kYLogLevelInfo, "invalid JPEG data received.");
        return kYResultFBInvalidMessageFormat;
    }
    // Complete data on a 32-bit picture goes straight into its rows in its own byte order (the
    // fourth byte 255, as the copy would make it); anything else line by line through `row`, so
    // that data cut short draws only the lines decoded whole.
    const YBitmapPixelFormat format = framebuffer->pixelFormat();
    const bool direct =
        endsWithEndOfImage(source->data, source->length) && takesRowsDirectly(framebuffer, rect);
    info->out_color_space = !direct                          ? JCS_EXT_BGRX
                            : format == kYBitmapFormatBGRA32 ? JCS_EXT_BGRA
                                                             : JCS_EXT_RGBA;
    jpeg_start_decompress(info);
    if (direct) {
        while (info->output_scanline < info->output_height && !source->exhausted)
            if (!readIntoFramebuffer(info, rect, framebuffer, format)) return kYResultOK;
        if (source->exhausted) return kYResultOK;
        jpeg_finish_decompress(info);
        return kYResultOK;
    }
    JSAMPROW rows[1] = {row};
    while (info->output_scanline < info->output_height) {
        const int64_t line = info->output_scanline;
        if (jpeg_read_scanlines(info, rows, 1) != 1 || source->exhausted) return kYResultOK;
        framebuffer->copyPixelsBGRA(row, rect.width, YIntRect{rect.x, rect.y + line, rect.width, 1});
    }
    jpeg_finish_decompress(info);
    return kYResultOK;
}

} // namespace

YResult RFBTightJPEG::decode(const uint8_t* data, size_t length, YIntRect rect, RFBFramebuffer* framebuffer,
                             uint8_t* row)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    MemorySource source;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = leave;
    errors.base.output_message = quiet;
    errors.held = nullptr;
    if (setjmp(errors.escape)) {
        if (errors.held) errors.held->unlock();
        jpeg_destroy_decompress(&info);
        return kYResultFBInvalidMessageFormat;
    }
    jpeg_create_decompress(&info);
    source.base.next_input_byte = data;
    source.base.bytes_in_buffer = length;
    source.base.init_source = initSource;
    source.base.fill_input_buffer = fillInput;
    source.base.skip_input_data = skipInput;
    source.base.resync_to_restart = jpeg_resync_to_restart;
    source.base.term_source = termSource;
    source.data = data;
    source.length = length;
    source.exhausted = false;
    info.src = &source.base;
    YResult result = run(&info, &source, rect, framebuffer, row);
    jpeg_destroy_decompress(&info);
    return result;
}
