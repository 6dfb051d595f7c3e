#include "ZoduDideruz/ZLib/YGUnZipStream.h"

#include "RizuDuvadudova/YResult.h"

#include <algorithm>
#include <mutex>

const YClassName YGUnZipStream::kClassName = "YGUnZipStream";

namespace {

constexpr int32_t kFetchSize = 2048;

} // namespace

YGUnZipStream::YGUnZipStream(int32_t mode) : mode_(mode) {}

YGUnZipStream::~YGUnZipStream() = default;

void* YGUnZipStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YInputStream::cast(name);
}

void YGUnZipStream::setSourceStream(YInputStream* stream)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    source_ = stream;
}

void YGUnZipStream::setCompressedLength(int32_t total)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    total_ = total;
    consumed_ = 0;
    pending_ = false;
}

YResult YGUnZipStream::inflateStep(uint8_t** out, uint32_t* room, bool allRead)
{
    const uint8_t* in = input_.data + inputOffset_;
    uint32_t inLength = uint32_t(input_.count - inputOffset_);
    YResult result = decompressor_->decompressBufferPart(&in, &inLength, out, room, allRead, mode_);
    inputOffset_ = input_.count - inLength;
    if (inputOffset_ == input_.count) {
        input_.resize(0);
        inputOffset_ = 0;
    }
    return result;
}

YResult YGUnZipStream::fetch()
{
    int32_t amount = kFetchSize;
    if (total_ >= 0 && total_ - consumed_ <= kFetchSize) amount = total_ - consumed_;
    uint8_t scratch[kFetchSize];
    uint64_t got = 0;
    const YResult result = source_ ? source_->read(scratch, uint64_t(amount), &got) : kYResultFail;
    if (result < 0 && result != kYResultEOF) return result;
    if (got > uint64_t(amount)) got = uint64_t(amount);
    if (got) {
        consumed_ += int32_t(got);
        if (!input_.replaceRange(input_.count, 0, scratch, got)) return kYResultFail;
        pending_ = true;
    } else if (result == 0) {
        return kYResultSocketEmpty; // a source that answers success without bytes has none now
    }
    return result;
}

YResult YGUnZipStream::read(void* buffer, uint64_t length, uint64_t* count)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (ended_) return kYResultEOF;
    const uint32_t wanted = uint32_t(std::min<uint64_t>(length, UINT32_MAX));
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint32_t room = wanted;
    YResult result = kYResultOK;
    while (room > 0) {
        const bool allRead = total_ >= 0 && consumed_ >= total_;
        if (pending_) {
            result = inflateStep(&out, &room, allRead);
            pending_ = room == 0;
            if (result == kYResultEOF) {
                ended_ = true;
                result = kYResultOK;
            } else if (result == kYResultZLibBufError) {
                result = kYResultOK;
            } else if (result < 0) {
                break;
            }
        }
        if (room == 0 || ended_) break;
        if (allRead) {
            // Every expected compressed byte is in and the stream has not ended: it is cut off.
            if (room == wanted) result = kYResultFail;
            break;
        }
        result = fetch();
        if (result == kYResultSocketEmpty) {
            result = kYResultOK;
            break;
        }
        if (result < 0) break;
    }
    const uint64_t produced = wanted - room;
    addBytesRead(produced);
    if (count) *count = produced;
    return result;
}

YResult YGUnZipStream::waitForBytes(double seconds)
{
    YSmartPtr<YInputStream> source;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (pending_ || ended_) return kYResultOK;
        source = source_;
    }
    return source ? source->waitForBytes(seconds) : kYResultFail;
}

YSmartPtr<MRunLoopSource> YGUnZipStream::runLoopSource()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return source_ ? source_->runLoopSource() : nullptr;
}
