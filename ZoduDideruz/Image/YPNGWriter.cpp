#include "ZoduDideruz/Image/YPNGWriter.h"

#include "RizuDuvadudova/YMutableData.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int64_t kLargestSide = 0x7FFFFFFF;
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The mean filtered byte, read as signed, from which a row counts as noise: random bytes average
// 64, smooth pictures and text a few.
constexpr uint64_t kNoiseCost = 40;

enum Filter : uint8_t { kNone = 0, kSub = 1, kUp = 2 };

void putU32(uint8_t* out, uint32_t value)
{
    out[0] = static_cast<uint8_t>(value >> 24);
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
}

// One chunk with its length, type and CRC around the body.
YResult appendChunk(YMutableData* data, const char* type, const uint8_t* body, uint32_t length)
{
    uint8_t head[8];
    putU32(head, length);
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, head + 4, 4);
    if (length) crc = crc32(crc, body, length);
    uint8_t tail[4];
    putU32(tail, static_cast<uint32_t>(crc));
    if (data->appendBytes(head, 8) < 0) return kYResultFail;
    if (length && data->appendBytes(body, length) < 0) return kYResultFail;
    return data->appendBytes(tail, 4) < 0 ? kYResultFail : kYResultOK;
}

// One row as R, G, B bytes.
void rowToRGB(const uint8_t* in, int64_t width, YBitmapPixelFormat format, uint8_t* out)
{
    switch (format) {
    case kYBitmapFormatBGRA32:
        for (int64_t x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
        return;
    case kYBitmapFormatRGBA32:
        for (int64_t x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
        return;
    default:
        for (int64_t x = 0; x < width; ++x, in += 2, out += 3) {
            uint16_t half;
            std::memcpy(&half, in, 2);
            const uint32_t rgba = format == kYBitmapFormatRGB565 ? YPixel565To32(half) : YPixel555To32(half);
            out[0] = static_cast<uint8_t>(rgba);
            out[1] = static_cast<uint8_t>(rgba >> 8);
            out[2] = static_cast<uint8_t>(rgba >> 16);
        }
        return;
    }
}

uint32_t absolute(uint8_t value)
{
    return static_cast<uint32_t>(std::abs(static_cast<int32_t>(static_cast<int8_t>(value))));
}

// The filter whose bytes, read as signed, sum to the least (the usual PNG heuristic), over the
// three cheapest filters, with that sum.
Filter chooseFilter(const uint8_t* row, const uint8_t* previous, int64_t length, bool first, uint64_t* cost)
{
    uint64_t none = 0, sub = 0, up = 0;
    for (int64_t i = 0; i < 3 && i < length; ++i) {
        none += absolute(row[i]);
        sub += absolute(row[i]);
        up += absolute(static_cast<uint8_t>(row[i] - previous[i]));
    }
    for (int64_t i = 3; i < length; ++i) {
        none += absolute(row[i]);
        sub += absolute(static_cast<uint8_t>(row[i] - row[i - 3]));
        up += absolute(static_cast<uint8_t>(row[i] - previous[i]));
    }
    if (first) up = none;
    Filter best = kNone;
    *cost = none;
    if (sub < *cost) best = kSub, *cost = sub;
    if (up < *cost) best = kUp, *cost = up;
    return best;
}

void applyFilter(Filter filter, const uint8_t* row, const uint8_t* previous, int64_t length, uint8_t* out)
{
    out[0] = filter;
    ++out;
    if (filter == kSub) {
        for (int64_t i = 0; i < length && i < 3; ++i)
            out[i] = row[i];
        for (int64_t i = 3; i < length; ++i)
            out[i] = static_cast<uint8_t>(row[i] - row[i - 3]);
    } else if (filter == kUp) {
        for (int64_t i = 0; i < length; ++i)
            out[i] = static_cast<uint8_t>(row[i] - previous[i]);
    } else {
        std::memcpy(out, row, static_cast<size_t>(length));
    }
}

// The image data as one zlib stream into `out` (sized to its bound); its length, or -1.
int64_t compressRows(const YPNGWriter::Pixels& pixels, uint8_t* out, uint64_t capacity)
{
    z_stream z{};
    const int level = YPNGWriter::kCompressionLevel;
    if (deflateInit2(&z, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return -1;
    const int64_t length = pixels.width * 3;
    std::vector<uint8_t> rows(static_cast<size_t>(length) * 2);
    std::vector<uint8_t> filtered(static_cast<size_t>(length) + 1);
    uint8_t* row = rows.data();
    uint8_t* previous = rows.data() + length;
    z.next_out = out;
    z.avail_out = static_cast<uInt>(capacity);
    int status = Z_OK;
    bool storing = false;
    for (int64_t y = 0; y < pixels.height && status == Z_OK; ++y) {
        rowToRGB(pixels.bytes + y * pixels.bytesPerRow, pixels.width, pixels.format, row);
        uint64_t cost = 0;
        applyFilter(chooseFilter(row, previous, length, y == 0, &cost), row, previous, length,
                    filtered.data());
        // Rows whose filtered bytes look like noise (a photograph's grain) do not compress: they
        // are stored as they are rather than searched for matches that are not there.
        const bool noise = cost >= static_cast<uint64_t>(length) * kNoiseCost;
        if (noise != storing) {
            storing = noise;
            status = deflateParams(&z, storing ? 0 : level, Z_DEFAULT_STRATEGY);
            if (status != Z_OK) break;
        }
        z.next_in = filtered.data();
        z.avail_in = static_cast<uInt>(filtered.size());
        status = deflate(&z, y + 1 == pixels.height ? Z_FINISH : Z_NO_FLUSH);
        if (status == Z_OK && z.avail_in != 0) status = Z_BUF_ERROR;
        std::swap(row, previous);
    }
    const int64_t written = status == Z_STREAM_END ? static_cast<int64_t>(z.total_out) : -1;
    deflateEnd(&z);
    return written;
}

} // namespace

YResult YPNGWriter::writeOpaque(const Pixels& pixels, YMutableData* data)
{
    if (!data || !pixels.bytes || !YBitmapIsKnownFormat(pixels.format) || pixels.width <= 0 ||
        pixels.height <= 0 || pixels.width > kLargestSide || pixels.height > kLargestSide ||
        pixels.bytesPerRow < pixels.width * YBitmapBytesPerPixel(pixels.format))
        return kYResultFail;
    // deflate's worst case, done in 64 bits: the raw bytes, five bytes a stored block and the block
    // ends where the compression changes.
    const uint64_t raw = static_cast<uint64_t>(pixels.width * 3 + 1) * static_cast<uint64_t>(pixels.height);
    const uint64_t bound = raw + (raw >> 12) + (raw >> 14) + (raw >> 25) + 64 + 5 * (raw / 16383 + 1) +
                           16 * static_cast<uint64_t>(pixels.height);
    if (bound > static_cast<uint64_t>(kLargestSide) || bound > UINT32_MAX) return kYResultFail;
    const uint64_t start = data->length();
    uint8_t header[13];
    putU32(header, static_cast<uint32_t>(pixels.width));
    putU32(header + 4, static_cast<uint32_t>(pixels.height));
    header[8] = 8;  // bits a channel
    header[9] = 2;  // colour type RGB
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filtering
    header[12] = 0; // no interlace
    bool ok = data->appendBytes(kSignature, sizeof kSignature) == kYResultOK &&
              appendChunk(data, "IHDR", header, sizeof header) == kYResultOK;
    // The image data goes straight into place behind its chunk head; the CRC follows.
    const uint64_t head = data->length();
    ok = ok && data->setLength(head + 8 + bound) == kYResultOK;
    int64_t compressed = -1;
    if (ok) {
        uint8_t* base = static_cast<uint8_t*>(data->mutableBytes()) + head;
        compressed = compressRows(pixels, base + 8, bound);
        ok = compressed >= 0;
    }
    if (ok) {
        uint8_t* base = static_cast<uint8_t*>(data->mutableBytes()) + head;
        putU32(base, static_cast<uint32_t>(compressed));
        std::memcpy(base + 4, "IDAT", 4);
        uint8_t crc[4];
        putU32(crc, static_cast<uint32_t>(crc32(0, base + 4, static_cast<uInt>(compressed + 4))));
        ok = data->setLength(head + 8 + static_cast<uint64_t>(compressed)) == kYResultOK &&
             data->appendBytes(crc, 4) == kYResultOK && appendChunk(data, "IEND", nullptr, 0) == kYResultOK;
    }
    if (!ok) {
        data->setLength(start);
        return kYResultFail;
    }
    return kYResultOK;
}
