#include "ZoduDideruz/Image/YPNGWriter.h"

#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YResultPosix.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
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
YResult appendChunk(YPNGWriter::Output* output, const char* type, const uint8_t* body, uint32_t length)
{
    uint8_t head[8];
    putU32(head, length);
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, head + 4, 4);
    if (length) crc = crc32(crc, body, length);
    uint8_t tail[4];
    putU32(tail, static_cast<uint32_t>(crc));
    YResult result = output->append(head, 8);
    if (result == kYResultOK && length) result = output->append(body, length);
    return result == kYResultOK ? output->append(tail, 4) : result;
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

// Takes the image data's deflate output into a buffer and hands it on whenever the room left is
// less than a row's worst case with deflate's own buffers: deflate then never runs short of room,
// so the stream is the same as into one buffer of the whole bound (stored blocks end where the
// room does). Counts the chunk's CRC and the length as they pass.
class YPNGWriterImageData {
public:
    YPNGWriterImageData(YPNGWriter::Output* output, int64_t rowLength)
        : output_(output), margin_(static_cast<uint64_t>(rowLength) * 2 + (512u << 10)),
          buffer_(static_cast<size_t>(margin_ + (1u << 20))), crc_(crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4))
    {
    }
    void start(z_stream* z)
    {
        z->next_out = buffer_.data();
        z->avail_out = static_cast<uInt>(buffer_.size());
    }
    // Makes room before a call to deflate (all of the buffer when `all`).
    YResult makeRoom(z_stream* z, bool all = false)
    {
        if (!all && z->avail_out >= margin_) return kYResultOK;
        const uint64_t used = buffer_.size() - z->avail_out;
        start(z);
        if (!used) return kYResultOK;
        crc_ = crc32(crc_, buffer_.data(), static_cast<uInt>(used));
        length_ += used;
        return output_->append(buffer_.data(), used);
    }
    uint64_t length() const { return length_; }
    uint32_t crc() const { return static_cast<uint32_t>(crc_); }

private:
    YPNGWriter::Output* output_;
    uint64_t margin_;
    std::vector<uint8_t> buffer_;
    uLong crc_;
    uint64_t length_ = 0;
};

// Deflates the input into the image data, flushing as `flush` says, with room made as needed.
int deflateInto(z_stream* z, int flush, YPNGWriterImageData* data, YResult* failure)
{
    for (;;) {
        if ((*failure = data->makeRoom(z)) != kYResultOK) return Z_ERRNO;
        const int status = deflate(z, flush);
        if (status == Z_STREAM_END || status != Z_OK) return status;
        if (z->avail_in == 0 && z->avail_out != 0) return Z_OK;
        if ((*failure = data->makeRoom(z, true)) != kYResultOK) return Z_ERRNO;
    }
}

// The image data as one zlib stream, handed on as it is made; 0, -1 for zlib's failure, or the
// output's.
YResult compressRows(const YPNGWriter::Pixels& pixels, YPNGWriterImageData* data)
{
    z_stream z{};
    const int level = YPNGWriter::kCompressionLevel;
    if (deflateInit2(&z, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return kYResultFail;
    const int64_t length = pixels.width * 3;
    std::vector<uint8_t> rows(static_cast<size_t>(length) * 2);
    std::vector<uint8_t> filtered(static_cast<size_t>(length) + 1);
    uint8_t* row = rows.data();
    uint8_t* previous = rows.data() + length;
    data->start(&z);
    int status = Z_OK;
    YResult failure = kYResultOK;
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
            if ((failure = data->makeRoom(&z)) != kYResultOK) break;
            status = deflateParams(&z, storing ? 0 : level, Z_DEFAULT_STRATEGY);
            if (status != Z_OK) break;
        }
        z.next_in = filtered.data();
        z.avail_in = static_cast<uInt>(filtered.size());
        status = deflateInto(&z, y + 1 == pixels.height ? Z_FINISH : Z_NO_FLUSH, data, &failure);
        std::swap(row, previous);
    }
    if (status == Z_STREAM_END) failure = data->makeRoom(&z, true);
    deflateEnd(&z);
    if (failure != kYResultOK) return failure;
    return status == Z_STREAM_END ? kYResultOK : kYResultFail;
}

// Appends to data, which is cut back to where it was on failure.
class YPNGWriterDataOutput : public YPNGWriter::Output {
public:
    explicit YPNGWriterDataOutput(YMutableData* data) : data_(data), start_(data->length()) {}
    YResult append(const uint8_t* bytes, uint64_t length) override
    {
        return data_->appendBytes(bytes, length) < 0 ? kYResultFail : kYResultOK;
    }
    YResult overwrite(uint64_t offset, const uint8_t* bytes, uint64_t length) override
    {
        if (offset + length > data_->length() - start_) return kYResultFail;
        std::memcpy(static_cast<uint8_t*>(data_->mutableBytes()) + start_ + offset, bytes, length);
        return kYResultOK;
    }
    void undo() { data_->setLength(start_); }

private:
    YMutableData* data_;
    uint64_t start_;
};

// Writes to a file from its offset at the start.
class YPNGWriterFileOutput : public YPNGWriter::Output {
public:
    explicit YPNGWriterFileOutput(int fd) : fd_(fd), start_(::lseek(fd, 0, SEEK_CUR)) {}
    bool seekable() const { return start_ >= 0; }
    YResult append(const uint8_t* bytes, uint64_t length) override
    {
        while (length) {
            const ssize_t put = ::write(fd_, bytes, static_cast<size_t>(std::min<uint64_t>(length, 1u << 30)));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) return failure();
            if (put == 0) return kYResultFileIOError;
            bytes += put;
            length -= static_cast<uint64_t>(put);
        }
        return kYResultOK;
    }
    YResult overwrite(uint64_t offset, const uint8_t* bytes, uint64_t length) override
    {
        const off_t at = start_ + static_cast<off_t>(offset);
        while (length) {
            const ssize_t put = ::pwrite(fd_, bytes, static_cast<size_t>(length), at);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return put < 0 ? failure() : kYResultFileIOError;
            bytes += put;
            length -= static_cast<uint64_t>(put);
        }
        return kYResultOK;
    }

private:
    // An errno the mapping does not know still reads as a failure.
    static YResult failure()
    {
        const YResult result = YResultPosix::lastError();
        return result < 0 ? result : kYResultFail;
    }
    int fd_;
    off_t start_;
};

} // namespace

YResult YPNGWriter::writeOpaque(const Pixels& pixels, YMutableData* data)
{
    if (!data) return kYResultFail;
    YPNGWriterDataOutput output(data);
    const YResult result = writeOpaque(pixels, &output);
    if (result != kYResultOK) output.undo();
    return result == kYResultOK ? kYResultOK : kYResultFail;
}

YResult YPNGWriter::writeOpaque(const Pixels& pixels, int fd)
{
    YPNGWriterFileOutput output(fd);
    if (!output.seekable()) return YResultPosix::lastError() < 0 ? YResultPosix::lastError() : kYResultFail;
    return writeOpaque(pixels, &output);
}

YResult YPNGWriter::writeOpaque(const Pixels& pixels, Output* output)
{
    if (!output || !pixels.bytes || !YBitmapIsKnownFormat(pixels.format) || pixels.width <= 0 ||
        pixels.height <= 0 || pixels.width > kLargestSide || pixels.height > kLargestSide ||
        pixels.bytesPerRow < pixels.width * YBitmapBytesPerPixel(pixels.format))
        return kYResultFail;
    // deflate's worst case, done in 64 bits: the raw bytes, five bytes a stored block and the block
    // ends where the compression changes. The image data's length must fit its chunk's field.
    const uint64_t raw = static_cast<uint64_t>(pixels.width * 3 + 1) * static_cast<uint64_t>(pixels.height);
    const uint64_t bound = raw + (raw >> 12) + (raw >> 14) + (raw >> 25) + 64 + 5 * (raw / 16383 + 1) +
                           16 * static_cast<uint64_t>(pixels.height);
    if (bound > static_cast<uint64_t>(kLargestSide) || bound > UINT32_MAX) return kYResultFail;
    uint8_t header[13];
    putU32(header, static_cast<uint32_t>(pixels.width));
    putU32(header + 4, static_cast<uint32_t>(pixels.height));
    header[8] = 8;  // bits a channel
    header[9] = 2;  // colour type RGB
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filtering
    header[12] = 0; // no interlace
    YResult result = output->append(kSignature, sizeof kSignature);
    if (result == kYResultOK) result = appendChunk(output, "IHDR", header, sizeof header);
    // The image data's chunk head with its length to come, then the data as it is made.
    const uint64_t lengthAt = sizeof kSignature + 12 + sizeof header;
    uint8_t head[8] = {0, 0, 0, 0, 'I', 'D', 'A', 'T'};
    if (result == kYResultOK) result = output->append(head, sizeof head);
    YPNGWriterImageData data(output, pixels.width * 3 + 1);
    if (result == kYResultOK) result = compressRows(pixels, &data);
    if (result != kYResultOK) return result;
    putU32(head, static_cast<uint32_t>(data.length()));
    result = output->overwrite(lengthAt, head, 4);
    uint8_t crc[4];
    putU32(crc, data.crc());
    if (result == kYResultOK) result = output->append(crc, sizeof crc);
    if (result == kYResultOK) result = appendChunk(output, "IEND", nullptr, 0);
    return result;
}
