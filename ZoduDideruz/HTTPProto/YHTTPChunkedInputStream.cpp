#include "ZoduDideruz/HTTPProto/YHTTPChunkedInputStream.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"

#include <algorithm>
#include <mutex>

const YClassName YHTTPChunkedInputStream::kClassName = "YHTTPChunkedInputStream";

namespace {

int hexValue(uint8_t byte)
{
    if (byte >= '0' && byte <= '9') return byte - '0';
    if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
    if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
    return -1;
}

} // namespace

YHTTPChunkedInputStream::YHTTPChunkedInputStream(YInputStream* source)
{
    setSourceStream(source);
}

void* YHTTPChunkedInputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YInputStream::cast(name);
}

YResult YHTTPChunkedInputStream::setSourceStream(YInputStream* source)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    source_ = source;
    state_ = kSizeDigits;
    size_ = 0;
    sizeHasDigits_ = false;
    sizeOverflow_ = false;
    atEnd_ = false;
    return kYResultOK;
}

bool YHTTPChunkedInputStream::isAtEnd() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return atEnd_;
}

YResult YHTTPChunkedInputStream::waitForBytes(double seconds)
{
    YSmartPtr<YInputStream> source;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (atEnd_) return kYResultOK;
        source = source_;
    }
    return source ? source->waitForBytes(seconds) : kYResultNotReady;
}

YSmartPtr<MRunLoopSource> YHTTPChunkedInputStream::runLoopSource()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return source_ ? source_->runLoopSource() : nullptr;
}

YResult YHTTPChunkedInputStream::endSizeLine()
{
    if (!sizeHasDigits_) return kYResultFail;
    if (sizeOverflow_) return kYResultOverflow;
    const int64_t size = size_;
    size_ = 0;
    sizeHasDigits_ = false;
    if (size > 0) {
        remaining_ = int32_t(size);
        state_ = kData;
    } else {
        lastChunk_ = true;
        state_ = kDataReturn;
    }
    return kYResultOK;
}

YResult YHTTPChunkedInputStream::takeByte(uint8_t byte, bool* ended)
{
    switch (state_) {
    case kSizeDigits: {
        const int digit = hexValue(byte);
        if (digit >= 0) {
            sizeHasDigits_ = true;
            size_ = size_ * 16 + digit;
            if (size_ > 0x7fffffff) {
                // Kept small while the rest of the line's digits go by.
                sizeOverflow_ = true;
                size_ = 0x7fffffff;
            }
        } else if (byte == '\r') {
            state_ = kSizeLineFeed;
        } else if (byte == ' ' || byte == ';') {
            // An extension follows the size, after a blank or directly as ";name=value".
            state_ = kSizeRest;
        }
        return kYResultOK;
    }
    case kSizeRest:
        if (byte == '\r') state_ = kSizeLineFeed;
        return kYResultOK;
    case kSizeLineFeed:
        if (byte != '\n') return kYResultFail;
        return endSizeLine();
    case kDataReturn:
        if (byte != '\r') return kYResultFail;
        state_ = kDataLineFeed;
        return kYResultOK;
    case kDataLineFeed:
        if (byte != '\n') return kYResultFail;
        if (lastChunk_) {
            atEnd_ = true;
            *ended = true;
        } else {
            state_ = kSizeDigits;
        }
        return kYResultOK;
    default:
        return kYResultFail;
    }
}

YResult YHTTPChunkedInputStream::read(void* buffer, uint64_t length, uint64_t* count)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (atEnd_) return kYResultEOF;
    if (length == 0) {
        if (count) *count = 0;
        return kYResultOK;
    }
    if (!source_) return kYResultNotReady;
    auto* out = static_cast<uint8_t*>(buffer);
    uint64_t decoded = 0;
    YResult result = kYResultOK;
    bool first = true;
    while (decoded < length) {
        uint8_t byte = 0;
        uint64_t got = 0;
        if (state_ == kData) {
            const uint64_t want = std::min<uint64_t>(uint64_t(remaining_), length - decoded);
            result = source_->read(out + decoded, want, &got);
            got = std::min(got, want);
        } else {
            result = source_->read(&byte, 1, &got);
            got = std::min<uint64_t>(got, 1);
        }
        if (got > 0 && state_ == kData) {
            decoded += got;
            remaining_ -= int32_t(got);
            if (remaining_ == 0) state_ = kDataReturn;
        } else if (got > 0) {
            bool ended = false;
            const YResult taken = takeByte(byte, &ended);
            if (taken < 0) return taken;
            if (ended) {
                result = kYResultOK;
                break;
            }
        }
        if (result == kYResultSocketEmpty) {
            if (first && decoded == 0) {
                if (count) *count = 0;
                return result;
            }
            result = kYResultOK;
            break;
        }
        if (result < 0) {
            YLog(kClassName, this, kYLogLevelDebug, "chunked fail");
            break;
        }
        if (got == 0) break;
        first = false;
    }
    addBytesRead(decoded);
    if (count) *count = decoded;
    return result;
}
