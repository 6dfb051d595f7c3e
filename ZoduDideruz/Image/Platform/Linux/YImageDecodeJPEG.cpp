// JPEG decoding with libjpeg-turbo from memory. Errors arrive by longjmp; warnings (corrupt or
// truncated data that libjpeg would paper over with grey) fail the decode too.

#include "ZoduDideruz/Image/Platform/Linux/YImageDecodedPixels.h"

#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>

#include <csetjmp>

namespace {

// The library only knows `base`; it must stay the first member, because the handlers cast its
// address back to the whole struct to reach `jump`.
struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
};

// libjpeg requires that error_exit does not return. The jump lands in YDecodeJPEG, which also
// calls this for its own failures.
void failDecode(j_common_ptr info)
{
    longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Level -1 marks a corrupt-data warning; levels from 0 up are trace messages and are ignored.
void noteMessage(j_common_ptr info, int level)
{
    if (level < 0) longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void silent(j_common_ptr) {}

// CMYK scan lines to RGBA; Adobe files store the inks inverted.
void cmykToRGBA(const uint8_t* in, uint8_t* out, JDIMENSION width, bool inverted)
{
    // Input and output may be the same row, so all four inks are read before anything is written.
    for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 4) {
        uint32_t c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // Here 255 means no ink. With c = 200 and k = 128, (25600 + 127) / 255 gives 100.
        out[0] = static_cast<uint8_t>((c * k + 127) / 255);
        out[1] = static_cast<uint8_t>((m * k + 127) / 255);
        out[2] = static_cast<uint8_t>((y * k + 127) / 255);
        out[3] = 255;
    }
}

} // namespace

YResult YDecodeJPEG(const uint8_t* bytes, uint64_t length, uint64_t maxBytes, bool bgra, YImageDecodedPixels* out)
{
    if (!bytes || length < 4 || length > 0xFFFFFFFFu) return kYResultFail;
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = failDecode;
    errors.base.emit_message = noteMessage;
    errors.base.output_message = silent;
    jpeg_create_decompress(&info);
    // Later errors resume here. The pixel memory stays with `out`, whose destructor releases it.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return kYResultFail;
    }
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(length));
    jpeg_read_header(&info, TRUE);
    // The header's size decides before any pixel memory exists.
    if (!out->allocate(info.image_width, info.image_height, maxBytes)) failDecode(reinterpret_cast<j_common_ptr>(&info));
    // libjpeg turns YCCK into CMYK but neither into RGB, so these pictures take the extra step per
    // row.
    bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    bool inverted = info.saw_Adobe_marker;
    info.out_color_space = cmyk ? JCS_CMYK : (bgra ? JCS_EXT_BGRA : JCS_EXT_RGBA);
    // cmykToRGBA writes red first, whatever order was asked for.
    out->bgra = bgra && !cmyk;
    out->hasAlpha = false;
    jpeg_start_decompress(&info);
    // The rows were allocated from the header's size at four bytes a pixel; any other output
    // layout would not fit them.
    if (info.output_width != info.image_width || info.output_height != info.image_height ||
        info.output_components != 4)
        failDecode(reinterpret_cast<j_common_ptr>(&info));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->pixels + static_cast<size_t>(info.output_scanline) * info.output_width * 4;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) failDecode(reinterpret_cast<j_common_ptr>(&info));
        if (cmyk) cmykToRGBA(row, row, info.output_width, inverted);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return kYResultOK;
}
