#include "ZoduDideruz/ZLib/YGUnZipStream.h"

#include "RizuDuvadudova/YResult.h"

#include <algorithm>
#include <mutex>

const YClassName YGUnZipStream::kClassName = "YGUnZipStream";

namespace {

// Compressed bytes asked of the source at a time. Large reads matter: zlib copies what each
// inflate call produced into its window, so many small calls copy most of the output twice.
constexpr int32_t kFetchSize = 64 * 1024;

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

void YGUnZipStream::dropInput(uint64_t count)
{
    inputOffset_ += count;
    if (inputOffset_ >= input_.count) {
        input_.resize(0);
        inputOffset_ = 0;
    }
}

YResult YGUnZipStream::inflateStep(uint8_t** out, uint32_t* room, bool allRead)
{
    const uint8_t* in = input_.data + inputOffset_;
    uint32_t inLength = uint32_t(input_.count - inputOffset_);
    YResult result = decompressor_->decompressBufferPart(&in, &inLength, out, room, allRead, mode_);
    dropInput(input_.count - inputOffset_ - inLength);
    return result;
}

bool YGUnZipStream::startNextMember()
{
    while (inputOffset_ < input_.count && input_.data[inputOffset_] == 0)
        dropInput(1);
    if (inputOffset_ >= input_.count) return false;
    decompressor_->resetInflater();
    betweenMembers_ = false;
    return true;
}

YResult YGUnZipStream::fetch()
{
    int32_t amount = kFetchSize;
    if (total_ >= 0 && total_ - consumed_ <= kFetchSize) amount = total_ - consumed_;
    // The source reads straight into the input buffer, behind what is still to be inflated.
    const uint64_t kept = input_.count;
    if (!input_.resize(kept + uint64_t(amount))) return kYResultFail;
    uint64_t got = 0;
    const YResult result = source_ ? source_->read(input_.data + kept, uint64_t(amount), &got) : kYResultFail;
    if (got > uint64_t(amount)) got = uint64_t(amount);
    const bool failed = result < 0 && result != kYResultEOF;
    input_.resize(kept + (failed ? 0 : got));
    if (failed) return result;
    if (got) {
        consumed_ += int32_t(got);
        pending_ = true;
    }
    if (result == kYResultEOF) {
        // Whatever came with the end is still to be inflated.
        sourceEnded_ = true;
        return kYResultOK;
    }
    if (!got) return kYResultSocketEmpty; // a source that answers success without bytes has none now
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
        const bool noMoreInput = sourceEnded_ || (total_ >= 0 && consumed_ >= total_);
        if (betweenMembers_ && !startNextMember()) {
            // Only padding so far: the file ends here unless the source has more.
            if (noMoreInput) ended_ = true;
        } else if (pending_) {
            result = inflateStep(&out, &room, noMoreInput);
            pending_ = room == 0;
            if (result == kYResultEOF) {
                result = kYResultOK;
                if (mode_ == kYZLibModeGZip) {
                    betweenMembers_ = true;
                    pending_ = inputOffset_ < input_.count;
                    continue;
                }
                ended_ = true;
            } else if (result == kYResultZLibBufError) {
                result = kYResultOK;
            } else if (result < 0) {
                break;
            }
        }
        if (room == 0 || ended_) break;
        if (noMoreInput) {
            // No more compressed bytes will come and the stream has not ended: it is cut off.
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
