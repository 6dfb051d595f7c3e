#include "Engine/RFB/Decoders/RFBTightJPEG.h"

#include "RizuDuvadudova/YLog.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

constexpr const char* kTag = "RFBDecoderTight";

// The error manager first, so libjpeg's pointer to it is a pointer to the whole record.
struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf escape;
};

// The memory source with its "ran out" mark.
struct MemorySource {
    jpeg_source_mgr base;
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

// Everything between setjmp and the library's calls is plain data, so leaving by longjmp skips
// no destructor.
YResult run(jpeg_decompress_struct* info, MemorySource* source, YIntRect rect, RFBFramebuffer* framebuffer,
            uint8_t* row)
{
    jpeg_read_header(info, TRUE);
    if (static_cast<int64_t>(info->image_width) != rect.width ||
        static_cast<int64_t>(info->image_height) != rect.height) {
        YLog(kTag, nullptr, kYLogLevelInfo, "invalid JPEG data received.");
        return kYResultFBInvalidMessageFormat;
    }
    info->out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(info);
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
    if (setjmp(errors.escape)) {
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
    source.exhausted = false;
    info.src = &source.base;
    YResult result = run(&info, &source, rect, framebuffer, row);
    jpeg_destroy_decompress(&info);
    return result;
}
