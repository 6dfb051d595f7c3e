/*
 * Holds a run of bytes that is either owned or borrowed, and builds comparison, search, hex text
 * and loading on it. The constructor settles ownership once, in noFree_, and the destructor acts
 * on that flag. Empty data has a null pointer and zero length, so methods check the length before
 * touching the bytes. The two loaders grow a mutable data piece by piece and return it as the
 * result.
 */
#include "RizuDuvadudova/YData.h"

#include "RizuDuvadudova/Platform/Linux/YFileHandlePosix.h"
#include "RizuDuvadudova/YCharacters.h"
#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YMemory.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YString.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

const YClassName YData::kClassName = "YData";

namespace {

// Descriptions show the bytes themselves only up to this length; longer data shows its length.
constexpr uint64_t kDescribedBytesLimit = 63;
// The hash reads at most this many 64-bit words.
constexpr uint64_t kHashedWords = 16;

// Comparing against the remaining length avoids overflow in location + length. A location equal to
// the length is inside, but only with a zero length.
bool rangeInside(YRange range, uint64_t length)
{
    return range.location <= length && range.length <= length - range.location;
}

} // namespace

YData::YData() = default;

YData::YData(const void* bytes, uint64_t length, bool copy, bool freeWhenDone)
{
    if (!bytes || length == 0) {
        // Empty data keeps no pointer, so bytes handed over with a zero length must be freed here
        // or they would leak.
        if (bytes && !copy && freeWhenDone) YFree(const_cast<void*>(bytes));
        return;
    }
    if (copy) {
        bytes_ = static_cast<uint8_t*>(YMalloc(length));
        // A failed allocation leaves the object empty; dataWithBytes detects that and returns
        // null.
        if (!bytes_) return;
        std::memcpy(bytes_, bytes, length);
        length_ = length;
        return;
    }
    bytes_ = static_cast<uint8_t*>(const_cast<void*>(bytes));
    length_ = length;
    // The copying path leaves this false, so copied bytes are freed like those handed over.
    noFree_ = !freeWhenDone;
}

YData::~YData()
{
    if (!noFree_) YFreeIfNotNull(bytes_);
}

YSmartPtr<YData> YData::dataWithBytes(const void* bytes, uint64_t length)
{
    YSmartPtr<YData> data = YMake<YData>(bytes, length, true, false);
    // Empty input also leaves bytes_ null, so only a request for real bytes counts as a failure.
    if (bytes && length && !data->bytes_) return nullptr;
    return data;
}

YSmartPtr<YData> YData::dataWithBytesNoCopy(void* bytes, uint64_t length, bool freeWhenDone)
{
    return YMake<YData>(bytes, length, false, freeWhenDone);
}

YSmartPtr<YData> YData::dataWithBytesNoCopy(void* bytes, uint64_t length)
{
    return YMake<YData>(bytes, length, false, true);
}

bool YData::isEqual(const YObject* other) const
{
    const YData* data = YCastPtr<YData>(other);
    if (!data) return false;
    if (data == this) return true;
    if (data->length_ != length_) return false;
    // The length test keeps memcmp away from the null pointers of empty data.
    return length_ == 0 || std::memcmp(data->bytes_, bytes_, length_) == 0;
}

// Mixes the length with up to 16 leading words, so equal data hash equally and long data stay
// cheap. Bytes past the last whole word are left out: 20 bytes give two words, and the final 4 do
// not count.
uint64_t YData::hash() const
{
    if (!bytes_) return 0;
    uint64_t value = length_;
    uint64_t words = std::min(kHashedWords, length_ / 8);
    for (uint64_t i = 0; i < words; ++i) {
        uint64_t word;
        // Copying the word avoids an unaligned read, since borrowed bytes can start anywhere.
        std::memcpy(&word, bytes_ + i * 8, sizeof word);
        value ^= word;
    }
    return value;
}

YSmartPtr<YString> YData::description() const
{
    std::string text = "<YData: ";
    if (bytes_ && length_ > kDescribedBytesLimit) {
        // Even a 20-digit length makes 57 characters, which fits.
        char line[80];
        std::snprintf(line, sizeof line, "huge amount (%" PRIu64 ") of uninteresting bytes", length_);
        text += line;
    } else if (bytes_) {
        static const char kDigits[] = "0123456789ABCDEF";
        for (uint64_t i = 0; i < length_; ++i) {
            text += kDigits[bytes_[i] >> 4];
            text += kDigits[bytes_[i] & 0x0F];
        }
    }
    text += '>';
    return YString::stringWithUTF8String(text.c_str());
}

// Goes through the copying path, so a copy of borrowed data no longer depends on the caller's
// bytes.
YSmartPtr<YObject> YData::copy() const { return dataWithBytes(bytes_, length_); }

YSmartPtr<YObject> YData::mutableCopy() const { return YMutableData::dataWithBytes(bytes_, length_); }

void* YData::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YData::getBytes(void* buffer, uint64_t length) const
{
    if (!buffer) return;
    // Clamped to the data's length; the rest of a larger buffer is left untouched.
    uint64_t count = std::min(length, length_);
    if (count) std::memcpy(buffer, bytes_, count);
}

YSmartPtr<YData> YData::subdataWithRange(YRange range) const
{
    if (!rangeInside(range, length_)) return nullptr;
    // Returning here avoids pointer arithmetic on the null pointer of empty data.
    if (range.length == 0) return YMake<YData>();
    return dataWithBytes(bytes_ + range.location, range.length);
}

YRange YData::rangeOfBytes(const void* pattern, uint64_t patternLength, uint32_t options, YRange range) const
{
    const YRange notFound{static_cast<uint64_t>(YNotFound), 0};
    if (!pattern || patternLength == 0) return notFound;
    // Also covers empty data: its range has length 0, shorter than a pattern of one byte or more,
    // so bytes_ is not read.
    if (!rangeInside(range, length_) || range.length < patternLength) return notFound;
    const uint8_t* start = bytes_ + range.location;
    if (options & kYDataSearchAnchored) {
        if (std::memcmp(start, pattern, patternLength) == 0) return YMakeRange(range.location, patternLength);
        // The last position where the pattern fits. For a range at 2 of length 10 and a pattern of
        // 3, last is 7, so a match at the end is reported at 9.
        uint64_t last = range.length - patternLength;
        if (std::memcmp(start + last, pattern, patternLength) == 0)
            return YMakeRange(range.location + last, patternLength);
        return notFound;
    }
    const void* found = memmem(start, range.length, pattern, patternLength);
    if (!found) return notFound;
    // Measured from the start of the data, not of the search range.
    return YMakeRange(static_cast<uint64_t>(static_cast<const uint8_t*>(found) - bytes_), patternLength);
}

YRange YData::rangeOfBytes(const void* pattern, uint64_t patternLength, uint32_t options) const
{
    return rangeOfBytes(pattern, patternLength, options, YMakeRange(0, length_));
}

YRange YData::rangeOfData(const YData* pattern, uint32_t options, YRange range) const
{
    if (!pattern) return YRange{static_cast<uint64_t>(YNotFound), 0};
    return rangeOfBytes(pattern->bytes_, pattern->length_, options, range);
}

YSmartPtr<YString> YData::hexString() const
{
    if (length_ == 0) return YString::string();
    // Two units per byte; a length whose doubling overflows cannot be held anyway.
    if (length_ > UINT64_MAX / 2 / sizeof(YUniChar)) return nullptr;
    // Each byte takes two units: 3 bytes need 6 units, or 12 bytes if a unit has two.
    YUniChar* units = static_cast<YUniChar*>(YMalloc(length_ * 2 * sizeof(YUniChar)));
    if (!units) return nullptr;
    for (uint64_t i = 0; i < length_; ++i) YByteToHexUTF16(bytes_[i], units + i * 2, false);
    YSmartPtr<YString> text = YString::stringWithCharacters(units, length_ * 2);
    YFree(units);
    return text;
}

// Makes room for a piece, reads into it and trims the length to what arrived. A last read that
// reports the end may still carry bytes: after 4096, one with 904 gives 5000.
YSmartPtr<YData> YData::dataWithContentsOfStream(YInputStream* stream)
{
    constexpr uint64_t kPiece = 2048;
    if (!stream) return nullptr;
    YSmartPtr<YMutableData> data = YMutableData::data();
    YResult result;
    do {
        const uint64_t length = data->length();
        if (data->setLength(length + kPiece) < 0) return nullptr;
        uint64_t got = 0;
        // The pointer is fetched anew after each setLength, because growing may move the bytes.
        result = stream->readFully(static_cast<uint8_t*>(data->mutableBytes()) + length, kPiece, &got);
        if (result == kYResultOK || result == kYResultEOF) data->setLength(length + (got < kPiece ? got : kPiece));
    } while (result == kYResultOK);
    if (result != kYResultEOF) return nullptr;
    return data;
}

YSmartPtr<YData> YData::dataWithContentsOfFile(const YString* path)
{
    constexpr uint64_t kPiece = 2048;
    YSmartPtr<YFileHandlePosix> file = YFileHandlePosix::fileHandleForReadingAtPath(path);
    if (!file) return nullptr;
    YSmartPtr<YMutableData> data = YMutableData::data();
    for (;;) {
        const uint64_t length = data->length();
        if (data->setLength(length + kPiece) < 0) return nullptr;
        uint64_t got = 0;
        YResult result = file->readData(static_cast<uint8_t*>(data->mutableBytes()) + length, kPiece, &got);
        if (result == kYResultEOF) {
            // Here the end brings no bytes, so the room added for this piece is dropped whole; an
            // empty file ends at length 0.
            data->setLength(length);
            return data;
        }
        if (result != kYResultOK) return nullptr;
        // A short read is not the end: the next piece starts right after the bytes received, and
        // the loop goes on until the end is reported.
        data->setLength(length + got);
    }
}
