/*
 * Wraps zlib for callers that work piece by piece and for those that have everything in memory.
 * The part methods keep one inflater and one deflater in the object, set up on first use, so
 * successive calls continue the same stream and the mode given first stays in force. They move the
 * caller's pointers and lengths past what was used and turn zlib's codes into YResult values.
 * uncompressBuffer and decompressData work apart from that state, each call handling a complete
 * input.
 */
#include "ZoduDideruz/ZLib/YZLibHelper.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YResult.h"

#include <algorithm>

const YClassName YZLibHelper::kClassName = "YZLibHelper";

namespace {

const char* kYZLibHelperTag = "YZLibHelper";

// zlib leaves msg null when it has no text, and null must not reach a %s in the log.
const char* messageOf(const z_stream& stream)
{
    return stream.msg ? stream.msg : "";
}

// Hands the stream its next chunk of input once it has used up the last.
void feed(z_stream& stream, const Bytef*& input, uint64_t& inputLeft)
{
    // Input that is still unread must stay in place; replacing next_in earlier would lose it.
    if (stream.avail_in != 0 || inputLeft == 0) return;
    stream.next_in = const_cast<Bytef*>(input);
    // avail_in has 32 bits, so longer input goes in slices. Of 5368709120 bytes the first call
    // hands over 4294967295 and leaves 1073741825 for the next.
    stream.avail_in = uInt(std::min<uint64_t>(inputLeft, UINT32_MAX));
    input += stream.avail_in;
    inputLeft -= stream.avail_in;
}

// After a gzip member: skips the zero bytes that may pad a file; true when another member follows.
bool anotherMember(z_stream& stream, const Bytef*& input, uint64_t& inputLeft)
{
    // Feeds again on each round because the padding may run across two slices. No input after a
    // feed therefore means that all of it is used up.
    for (;;) {
        feed(stream, input, inputLeft);
        if (stream.avail_in == 0) return false;
        // The byte is left unread as the start of the next member. Whether it really begins a gzip
        // header is for inflate to decide.
        if (*stream.next_in != 0) return true;
        ++stream.next_in;
        --stream.avail_in;
    }
}

} // namespace

YZLibHelper::YZLibHelper() = default;

YZLibHelper::~YZLibHelper()
{
    if (inflaterReady_) inflateEnd(&inflater_);
    if (deflaterReady_) deflateEnd(&deflater_);
}

void* YZLibHelper::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// The size 15 stands for a window of 32768 bytes. A negative value means no header or trailer,
// adding 16 selects gzip, and every other mode gets the zlib format.
int32_t YZLibHelper::windowBitsForMode(int32_t mode)
{
    switch (mode) {
    case kYZLibModeRaw:
        return -15;
    case kYZLibModeGZip:
        return 31;
    default:
        return 15;
    }
}

// Continues the object's inflater, which decompressBufferPart uses too; whichever runs first sets
// the format. Set up here, it expects a zlib header.
YResult YZLibHelper::decompressBuffer(const void* source, uint32_t sourceLength, void* destination,
                                      uint32_t destinationSize)
{
    inflater_.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    inflater_.avail_in = sourceLength;
    inflater_.next_out = static_cast<Bytef*>(destination);
    inflater_.avail_out = destinationSize;
    if (!inflaterReady_) {
        inflater_.total_in = inflater_.total_out = 0;
        inflater_.zalloc = nullptr;
        inflater_.zfree = nullptr;
        inflater_.opaque = nullptr;
        const int code = inflateInit(&inflater_);
        if (code != Z_OK) {
            YLog(kYZLibHelperTag, this, kYLogLevelInfo, "decompressBuffer(): init error %d %s", code,
                 messageOf(inflater_));
            return kYResultZLibError;
        }
        inflaterReady_ = true;
    }
    const int code = inflate(&inflater_, Z_SYNC_FLUSH);
    // Z_BUF_ERROR, meaning that no progress was possible, counts as a failure here, unlike in
    // decompressBufferPart.
    if (code == Z_OK || code == Z_STREAM_END) return kYResultOK;
    YLog(kYZLibHelperTag, this, kYLogLevelInfo, "decompressBuffer(): inflate error %d %s.", code, messageOf(inflater_));
    YLog(kYZLibHelperTag, this, kYLogLevelInfo, "decompressBuffer(): initial src: %p %d dst: %p %d.", source,
         int32_t(sourceLength), destination, int32_t(destinationSize));
    YLog(kYZLibHelperTag, this, kYLogLevelInfo, "decompressBuffer(): now in: %p %d, out: %p %d.",
         static_cast<void*>(inflater_.next_in), int32_t(inflater_.avail_in),
         static_cast<void*>(inflater_.next_out), int32_t(inflater_.avail_out));
    return kYResultZLibError;
}

// All four pointers are read and then updated: if 60 of 100 input bytes were used, *source has
// moved on by 60 and *sourceLength is 40. The mode matters only to the call that sets up the
// inflater.
YResult YZLibHelper::decompressBufferPart(const uint8_t** source, uint32_t* sourceLength,
                                          uint8_t** destination, uint32_t* destinationLength, bool syncFlush,
                                          int32_t mode)
{
    inflater_.next_in = const_cast<Bytef*>(*source);
    inflater_.avail_in = *sourceLength;
    inflater_.next_out = *destination;
    inflater_.avail_out = *destinationLength;
    if (!inflaterReady_) {
        const int code = inflateInit2(&inflater_, windowBitsForMode(mode));
        if (code != Z_OK) {
            YLog(kYZLibHelperTag, this, kYLogLevelInfo, "decompressBufferPart(): init error %d %s", code,
                 messageOf(inflater_));
            return kYResultZLibError;
        }
        inflaterReady_ = true;
    }
    const int code = inflate(&inflater_, syncFlush ? Z_SYNC_FLUSH : Z_NO_FLUSH);
    *source = inflater_.next_in;
    *sourceLength = inflater_.avail_in;
    *destination = inflater_.next_out;
    *destinationLength = inflater_.avail_out;
    switch (code) {
    case Z_OK:
        return kYResultOK;
    case Z_BUF_ERROR:
        // No progress was possible without more input or more room. The stream is intact and the
        // caller may go on with either.
        return kYResultZLibBufError;
    case Z_STREAM_END:
        // Bytes behind the stream's end stay unread at *source, which is how YGUnZipStream finds a
        // following gzip member.
        return kYResultEOF;
    default:
        YLog(kYZLibHelperTag, this, kYLogLevelInfo, "decompressBufferPart(): inflate error %d %s", code,
             messageOf(inflater_));
        return kYResultZLibError;
    }
}

void YZLibHelper::resetInflater()
{
    // The reset keeps the window bits and the allocated state, so the next stream must have the
    // same format. Before the first use there is nothing to reset, as the set-up starts afresh
    // anyway.
    if (inflaterReady_) inflateReset(&inflater_);
}

YResult YZLibHelper::compressBufferPart(const uint8_t** source, uint32_t* sourceLength, uint8_t** destination,
                                        uint32_t* destinationLength, int32_t flush, int32_t mode,
                                        int32_t level)
{
    // YGZipStream::finish passes null for both, to flush what deflate holds without giving it new
    // input.
    const bool hasSource = source && sourceLength;
    deflater_.next_in = hasSource ? const_cast<Bytef*>(*source) : nullptr;
    deflater_.avail_in = hasSource ? *sourceLength : 0;
    deflater_.next_out = *destination;
    deflater_.avail_out = *destinationLength;
    if (!deflaterReady_) {
        deflaterReady_ = true; // a failed set-up makes every later deflate fail
        // Level and mode are fixed here by the first call; later calls may pass other values
        // without effect.
        const int code =
            deflateInit2(&deflater_, level, Z_DEFLATED, windowBitsForMode(mode), 8, Z_DEFAULT_STRATEGY);
        if (code != Z_OK) {
            YLog(kYZLibHelperTag, this, kYLogLevelInfo, "compressBufferPart(): init error %d %s", code,
                 messageOf(deflater_));
            return kYResultZLibError;
        }
    }
    const int code = deflate(&deflater_, flush);
    if (hasSource) {
        *source = deflater_.next_in;
        *sourceLength = deflater_.avail_in;
    }
    *destination = deflater_.next_out;
    *destinationLength = deflater_.avail_out;
    switch (code) {
    case Z_OK:
        return kYResultOK;
    case Z_BUF_ERROR:
        return kYResultZLibBufError;
    case Z_STREAM_END:
        YLog(kYZLibHelperTag, this, kYLogLevelDebug, "compressBufferPart(): deflate stream finish");
        // Reached only when a Z_FINISH flush has written everything, trailer included. Until then
        // Z_OK tells the caller to come back with more room.
        return kYResultEOF;
    default:
        YLog(kYZLibHelperTag, this, kYLogLevelDebug, "compressBufferPart(): deflate error %d %s", code,
             messageOf(deflater_));
        return kYResultZLibError;
    }
}

// Takes a complete zlib stream in one call. *destinationLength is the capacity on entry and the
// inflated size on success; after a failure it keeps its old value.
YResult YZLibHelper::uncompressBuffer(const void* source, uint64_t sourceLength, void* destination,
                                      uint64_t* destinationLength)
{
    uLongf length = uLongf(*destinationLength);
    const int code = uncompress(static_cast<Bytef*>(destination), &length, static_cast<const Bytef*>(source),
                                uLong(sourceLength));
    // Too small a destination gets a code of its own, so a caller can tell it from corrupt data
    // and try a larger one.
    if (code == Z_BUF_ERROR) return kYResultZLibBufError;
    if (code != Z_OK) return kYResultFail;
    *destinationLength = length;
    return kYResultOK;
}

// Gives the whole output or null, never a part: a cut stream, corrupt data and output beyond
// maximumOutput all end in null. It uses a local z_stream, so a stream in progress in the object
// is not disturbed.
YSmartPtr<YMutableData> YZLibHelper::decompressData(const YData* data, int32_t mode, uint64_t maximumOutput)
{
    if (!data) return nullptr;
    // Zeroed fields make zlib use its own allocator and start without input.
    z_stream stream{};
    if (inflateInit2(&stream, windowBitsForMode(mode)) != Z_OK) return nullptr;
    YSmartPtr<YMutableData> output = YMutableData::data();
    const Bytef* input = static_cast<const Bytef*>(data->bytes());
    uint64_t inputLeft = data->length();
    constexpr uint64_t kChunk = 65536;
    bool ended = false;
    bool failed = false;
    while (!ended && !failed) {
        feed(stream, input, inputLeft);
        const uint64_t have = output->length();
        // The limit is tested before growing, so output may pass it by less than one chunk. With a
        // limit of 100000, a stream of 120000 bytes gets through here at 65536 and is refused by
        // the length check at the end.
        if (have >= maximumOutput || output->setLength(have + kChunk) < 0) {
            YLog(kYZLibHelperTag, nullptr, kYLogLevelInfo, "decompressData(): output exceeds %llu bytes",
                 static_cast<unsigned long long>(maximumOutput));
            failed = true;
            break;
        }
        // The address is taken again after each growth, as the block may have moved.
        stream.next_out = static_cast<Bytef*>(output->mutableBytes()) + have;
        stream.avail_out = uInt(kChunk);
        const int code = inflate(&stream, Z_NO_FLUSH);
        const uint64_t produced = kChunk - stream.avail_out;
        // Cuts the unused part of the chunk off, so that the length is again the exact count of
        // inflated bytes on which the next round builds.
        output->setLength(have + produced);
        if (code == Z_STREAM_END) {
            // A gzip file may hold several members; what follows the last must be padding.
            if (mode == kYZLibModeGZip && anotherMember(stream, input, inputLeft))
                failed = inflateReset(&stream) != Z_OK;
            else
                ended = true;
        } else if (code == Z_BUF_ERROR && produced == 0 && stream.avail_in == 0 && inputLeft == 0) {
            failed = true; // the input stops before the stream's end
        } else if (code != Z_OK && code != Z_BUF_ERROR) {
            // Besides corrupt data this catches Z_NEED_DICT, since no preset dictionary can be
            // supplied here.
            failed = true;
        }
    }
    // Every way out of the loop passes here, so zlib's state is freed on failure too.
    inflateEnd(&stream);
    if (failed || output->length() > maximumOutput) return nullptr;
    return output;
}
