// The encoding half of NSCodec: AYCoCg conversion with colour loss and chroma subsampling, plane
// RLE, the bitmap stream, and messages over cells of 256 × 128 pixels.

#include "RDP/codec/Nsc.h"

#include "RDP/portability/BufferPool.h"
#include "RDP/portability/wStream.h"

#include <cstdlib>
#include <cstring>

namespace {

// Cells on the right and bottom edges may be smaller, and at most 256 × 128 they fit the 16-bit
// sizes that setSizes stores.
const uint32_t kCellWidth = 256, kCellHeight = 128;

// The top bits are repeated below so that the range ends meet: 31 gives 248 | 7 = 255, 0 stays 0,
// and 16 gives 128 | 4 = 132.
inline uint8_t widen5(uint32_t v)
{
    return uint8_t((v << 3) | (v >> 2));
}
// The same for six bits, with the two top bits repeated: 63 gives 252 | 3 = 255, 32 gives 128 | 2
// = 130.
inline uint8_t widen6(uint32_t v)
{
    return uint8_t((v << 2) | (v >> 4));
}

// R, G, B, A of pixel x of a row in the context's pixel format.
void readPixel(const NSC_CONTEXT* context, const uint8_t* row, uint32_t x, int rgba[4])
{
    const uint8_t* p;
    // Formats without an alpha channel leave this value alone and come out opaque; the 32-bit
    // formats and the default case overwrite it.
    rgba[3] = 255;
    switch (context->pixel_format) {
    case RDP_PIXEL_FORMAT_B8G8R8A8:
        p = row + x * 4;
        rgba[0] = p[2], rgba[1] = p[1], rgba[2] = p[0], rgba[3] = p[3];
        return;
    case RDP_PIXEL_FORMAT_R8G8B8A8:
        p = row + x * 4;
        rgba[0] = p[0], rgba[1] = p[1], rgba[2] = p[2], rgba[3] = p[3];
        return;
    case RDP_PIXEL_FORMAT_B8G8R8:
        p = row + x * 3;
        rgba[0] = p[2], rgba[1] = p[1], rgba[2] = p[0];
        return;
    case RDP_PIXEL_FORMAT_R8G8B8:
        p = row + x * 3;
        rgba[0] = p[0], rgba[1] = p[1], rgba[2] = p[2];
        return;
    case RDP_PIXEL_FORMAT_B5G6R5_LE:
    case RDP_PIXEL_FORMAT_R5G6B5_LE: {
        // Assembled byte by byte, so the result depends neither on the host's byte order nor on
        // the row's alignment.
        uint32_t v = uint32_t(row[x * 2]) | (uint32_t(row[x * 2 + 1]) << 8);
        uint8_t top = widen5(v >> 11), low = widen5(v & 0x1F);
        bool blueTop = context->pixel_format == RDP_PIXEL_FORMAT_B5G6R5_LE;
        rgba[0] = blueTop ? low : top, rgba[1] = widen6((v >> 5) & 0x3F), rgba[2] = blueTop ? top : low;
        return;
    }
    case RDP_PIXEL_FORMAT_P4_PLANER:
    case RDP_PIXEL_FORMAT_P8: {
        uint32_t index;
        if (context->pixel_format == RDP_PIXEL_FORMAT_P8) {
            index = row[x];
        } else {
            // Eight pixels share four bytes, one per bit plane, with the leftmost pixel in the top
            // bit. Pixel 10 reads bytes 4 to 7 at bit 5, and byte 4 gives the lowest bit of its
            // index.
            const uint8_t* planes = row + (x / 8) * 4;
            int bit = 7 - int(x % 8);
            index = 0;
            for (int k = 0; k < 4; k++) index |= uint32_t((planes[k] >> bit) & 1) << k;
        }
        // Palette entries are three bytes in R, G, B order; with no palette set, indexed pixels
        // become opaque black.
        const uint8_t* entry = context->palette ? context->palette + index * 3 : nullptr;
        rgba[0] = entry ? entry[0] : 0, rgba[1] = entry ? entry[1] : 0, rgba[2] = entry ? entry[2] : 0;
        return;
    }
    default:
        rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
    }
}

// NSCodec RLE of one plane into `out` (room for size bytes); the encoded size, or 0 when the
// plane does not shrink.
uint32_t rleEncode(const uint8_t* in, uint32_t size, uint8_t* out)
{
    // The last four bytes of a plane go out raw after the tokens, so a plane of four bytes or
    // fewer has nothing to compress.
    if (size <= 4) return 0;
    // Since four raw bytes follow, the tokens must stay below size - 4 for the result to be
    // shorter than the plane.
    uint32_t body = size - 4, limit = size - 4, n = 0, i = 0;
    while (i < body) {
        uint8_t value = in[i];
        uint32_t run = 1;
        while (i + run < body && in[i + run] == value) run++;
        // A single byte costs itself. A run costs the value twice plus a length byte, or plus 0xFF
        // and a 32-bit length. Ten equal bytes have a body of 6, hence one run of 3 bytes, and 7
        // bytes in all with the tail.
        uint32_t cost = run == 1 ? 1 : run < 256 ? 3 : 7;
        // Checked before the token is written, so `out` is not overrun. Giving up midway is
        // harmless because the input lies in another buffer and is still whole.
        if (n + cost >= limit) return 0;
        out[n++] = value;
        if (run > 1) {
            out[n++] = value;
            if (run < 256) {
                // Two is taken off because a run has at least two bytes. The longest short run,
                // 255, stores 253, which keeps clear of the 0xFF that marks the long form.
                out[n++] = uint8_t(run - 2);
            } else {
                out[n++] = 0xFF;
                for (int k = 0; k < 4; k++) out[n++] = uint8_t(run >> (8 * k));
            }
        }
        i += run;
    }
    std::memcpy(out + n, in + body, 4);
    return n + 4 < size ? n + 4 : 0;
}

// Encodes the four converted planes in place (through the scratch buffer) and records their
// sizes in the stream.
void rleEncodePlanes(NSC_CONTEXT* context)
{
    uint8_t** planes = context->priv->PlaneBuffers;
    for (int i = 0; i < 4; i++) {
        // OrgByteCount must already be set by setSizes for the picture now in the planes.
        uint32_t size = context->OrgByteCount[i];
        uint32_t encoded = size ? rleEncode(planes[i], size, planes[4]) : 0;
        if (encoded) std::memcpy(planes[i], planes[4], encoded);
        // A count equal to the original size tells the decoder that the plane is raw, which is why
        // rleEncode accepts only strictly shorter results.
        context->PlaneByteCount[i] = encoded ? encoded : size;
    }
}

void setSizes(NSC_CONTEXT* context, uint32_t width, uint32_t height)
{
    context->width = uint16_t(width);
    context->height = uint16_t(height);
    nsc_plane_sizes(width, height, context->ChromaSubsamplingLevel != 0, context->OrgByteCount);
}

// Room for one plane with the width padded to 8 and the height to 2, as subsampling needs, whether
// or not it is on. A full cell gives 256 * 128 + 16 = 32784 bytes.
uint32_t planeBufferLength(uint32_t width, uint32_t height)
{
    return ((width + 7) & ~7u) * ((height + 1) & ~1u) + 16;
}

void writeStream(wStream* s, const uint32_t counts[4], uint32_t colorLoss, uint32_t subsampling,
                 uint8_t* const planes[5])
{
    // The header is 20 bytes: four 32-bit counts, two level bytes and two zero bytes. The 64-bit
    // sum cannot wrap, and reserving it first means a message is written whole or not at all.
    uint64_t total = 20;
    for (int i = 0; i < 4; i++) total += counts[i];
    if (!s->ensureRemainingCapacity(total)) return;
    for (int i = 0; i < 4; i++) ws_put_u32(s, counts[i]);
    ws_put_u8(s, uint8_t(colorLoss));
    ws_put_u8(s, uint8_t(subsampling));
    ws_put_u16(s, 0);
    for (int i = 0; i < 4; i++)
        if (counts[i]) ws_put_bytes(s, planes[i], counts[i]);
}

} // namespace

// Fills planes 0 to 3 with Y, Co, Cg and alpha for the size in the context. The caller must have
// set that size and provided planes of planeBufferLength bytes; the run-length step comes
// afterwards.
void nsc_encode(NSC_CONTEXT* context, const uint8_t* bmpdata, int rowstride)
{
    const uint32_t w = context->width, h = context->height;
    const bool sub = context->ChromaSubsamplingLevel != 0;
    const uint32_t tw = sub ? (w + 7) & ~7u : w;
    const int shift = int(context->ColorLossLevel);
    uint8_t** planes = context->priv->PlaneBuffers;
    for (uint32_t y = 0; y < h; y++) {
        // Rows are taken from the bottom up, so the first plane row is the last row of the bitmap.
        const uint8_t* row = bmpdata + ptrdiff_t(h - 1 - y) * rowstride;
        uint8_t* yp = planes[0] + size_t(y) * tw;
        uint8_t* cop = planes[1] + size_t(y) * tw;
        uint8_t* cgp = planes[2] + size_t(y) * tw;
        // Alpha is neither padded nor subsampled, so its rows are w bytes long even where the
        // others are tw.
        uint8_t* ap = planes[3] + size_t(y) * w;
        for (uint32_t x = 0; x < w; x++) {
            int c[4];
            readPixel(context, row, x, c);
            // Each term is truncated by itself: R 0x30, G 0x20, B 0x10 give 12 + 16 + 4 = 32.
            yp[x] = uint8_t(c[0] / 4 + c[1] / 2 + c[2] / 4);
            // The difference spans -255 to 255, and a shift of 1 already brings it to -128 to 127,
            // so from level 1 up it fits a signed byte.
            cop[x] = uint8_t((c[0] - c[2]) >> shift);
            cgp[x] = uint8_t((c[1] - c[0] / 2 - c[2] / 2) >> shift);
            ap[x] = uint8_t(c[3]);
        }
        // The padding repeats the last pixel, so no stale byte of the buffers goes out.
        for (uint32_t x = w; x < tw && w; x++) yp[x] = yp[w - 1], cop[x] = cop[w - 1], cgp[x] = cgp[w - 1];
    }
    if (!sub) return;
    // The averaging below reads rows in pairs, so an odd height needs one more. With h = 7, row 6
    // is copied to row 7, for which planeBufferLength leaves room.
    if (h % 2 && h)
        for (int i = 0; i < 3; i++) std::memcpy(planes[i] + size_t(h) * tw, planes[i] + size_t(h - 1) * tw, tw);
    for (int i = 1; i < 3; i++) {
        uint8_t* plane = planes[i];
        for (uint32_t y = 0; y < (h + 1) / 2; y++) {
            const uint8_t* r0 = plane + size_t(2 * y) * tw;
            const uint8_t* r1 = r0 + tw;
            // Halving in place works because the write position does not pass the read position:
            // output row y starts at y * tw / 2, its sources at 2 * y * tw.
            uint8_t* out = plane + size_t(y) * (tw / 2);
            for (uint32_t x = 0; x < tw / 2; x++) {
                // The casts bring back the sign lost in the byte planes; without them -1 would
                // count as 255.
                int sum = int8_t(r0[2 * x]) + int8_t(r0[2 * x + 1]) + int8_t(r1[2 * x]) + int8_t(r1[2 * x + 1]);
                out[x] = uint8_t(sum >> 2);
            }
        }
    }
}

void nsc_compose_message(NSC_CONTEXT* context, wStream* s, const uint8_t* data, int width, int height,
                         int scanline)
{
    if (!context || !s || !data || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return;
    // The size has to be in place first: encode reads width and height, and rleEncodePlanes reads
    // the byte counts.
    setSizes(context, uint32_t(width), uint32_t(height));
    if (!nsc_grow_plane_buffers(context, planeBufferLength(uint32_t(width), uint32_t(height)))) return;
    context->encode(context, data, scanline);
    rleEncodePlanes(context);
    writeStream(s, context->PlaneByteCount, context->ColorLossLevel, context->ChromaSubsamplingLevel,
                context->priv->PlaneBuffers);
}

NSC_MESSAGE* nsc_encode_messages(NSC_CONTEXT* context, const uint8_t* data, int x, int y, int width, int height,
                                 int scanline, int* numMessages, int /*maxDataSize*/)
{
    if (!context || !data || !numMessages || width <= 0 || height <= 0 || x < 0 || y < 0) return nullptr;
    uint32_t columns = (uint32_t(width) + kCellWidth - 1) / kCellWidth;
    uint32_t rows = (uint32_t(height) + kCellHeight - 1) / kCellHeight;
    // Zeroed memory lets the cleanup after a failure tell cells that got a buffer from those not
    // reached.
    auto* messages = static_cast<NSC_MESSAGE*>(std::calloc(size_t(columns) * rows, sizeof(NSC_MESSAGE)));
    if (!messages) return nullptr;
    uint32_t pixelBytes = (context->bpp + 7) / 8;
    uint8_t* own[5];
    // The context's plane pointers are set aside and replaced by each message's own, so encoding
    // writes straight into the message. They must be put back on every way out below.
    std::memcpy(own, context->priv->PlaneBuffers, sizeof own);
    uint32_t ownLength = context->priv->PlaneBuffersLength;
    bool failed = false;
    uint32_t k = 0;
    for (uint32_t j = 0; j < rows && !failed; j++) {
        for (uint32_t i = 0; i < columns && !failed; i++, k++) {
            NSC_MESSAGE* m = &messages[k];
            m->x = uint32_t(x) + kCellWidth * i;
            m->y = uint32_t(y) + kCellHeight * j;
            // The last column takes what is left: a width of 300 gives cells of 256 and 44.
            m->width = i + 1 < columns ? kCellWidth : uint32_t(width) - kCellWidth * i;
            m->height = j + 1 < rows ? kCellHeight : uint32_t(height) - kCellHeight * j;
            m->scanline = uint32_t(scanline);
            // The cell position includes x and y, so `data` is the start of the whole surface, not
            // of the rectangle.
            m->data = data + size_t(m->y) * uint32_t(scanline) + size_t(m->x) * pixelBytes;
            m->MaxPlaneSize = planeBufferLength(m->width, m->height);
            m->PlaneBuffer = static_cast<uint8_t*>(
                BufferPool_Take(context->priv->PlanePool, int32_t(m->MaxPlaneSize * 5 + 160)));
            if (!m->PlaneBuffer) {
                failed = true;
                break;
            }
            // One pool block holds all five planes, 16 bytes in and 32 apart. The fifth ends at 5
            // * MaxPlaneSize + 144, within the 160 extra bytes requested.
            for (int p = 0; p < 5; p++) m->PlaneBuffers[p] = m->PlaneBuffer + 16 + p * (m->MaxPlaneSize + 32);
            std::memcpy(context->priv->PlaneBuffers, m->PlaneBuffers, sizeof own);
            context->priv->PlaneBuffersLength = m->MaxPlaneSize;
            setSizes(context, m->width, m->height);
            context->encode(context, m->data, scanline);
            rleEncodePlanes(context);
            // Sizes and levels are copied since the next cell overwrites the context's;
            // nsc_write_message then relies on the message alone.
            std::memcpy(m->OrgByteCount, context->OrgByteCount, sizeof m->OrgByteCount);
            std::memcpy(m->PlaneByteCount, context->PlaneByteCount, sizeof m->PlaneByteCount);
            m->ColorLossLevel = context->ColorLossLevel;
            m->ChromaSubsamplingLevel = context->ChromaSubsamplingLevel;
        }
    }
    std::memcpy(context->priv->PlaneBuffers, own, sizeof own);
    context->priv->PlaneBuffersLength = ownLength;
    if (failed) {
        for (uint32_t i = 0; i < columns * rows; i++)
            if (messages[i].PlaneBuffer) nsc_message_free(context, &messages[i]);
        std::free(messages);
        return nullptr;
    }
    *numMessages = int(columns * rows);
    // The caller owns the array and its plane blocks: each message goes through nsc_message_free
    // before the array is released with free.
    return messages;
}

int nsc_write_message(NSC_CONTEXT* context, wStream* s, NSC_MESSAGE* message)
{
    if (!context || !s || !message) return -1;
    writeStream(s, message->PlaneByteCount, message->ColorLossLevel, message->ChromaSubsamplingLevel,
                message->PlaneBuffers);
    return 0;
}

int nsc_message_free(NSC_CONTEXT* context, NSC_MESSAGE* message)
{
    if (context && message && message->PlaneBuffer) BufferPool_Return(context->priv->PlanePool, message->PlaneBuffer);
    // Clearing the pointer makes a second call do nothing. The message itself stays with the
    // caller, as it is normally an element of an array.
    if (message) message->PlaneBuffer = nullptr;
    return 0;
}
