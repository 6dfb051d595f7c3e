/*
 * Collects or forwards bytes through one routine, writeBytes, to which the block writes and the
 * slow integer path lead. A memory buffer starts inline; the first write that does not fit copies
 * its bytes to data_ and sets a stream over data_ as the target. From then on it writes as a
 * forwarding buffer does, and only data_ tells the two apart. It never goes back to inline mode.
 */
#include "RizuDuvadudova/Common/YWriteByteBuffer.h"

#include "RizuDuvadudova/Common/YByteBuffer.h"
#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YDataOutputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YResult.h"

#include <cstring>

const YClassName YWriteByteBuffer::kClassName = "YWriteByteBuffer";

namespace {

// The failure lines name the steps as the library always has: the source file and line.
constexpr const char* kYWriteByteBufferFailSource = "RizuDuvadudova/Common/YByteBuffer";
constexpr int kFailLineLastByte = 134;
constexpr int kFailLineContinuation = 139;

// Hands the result back unchanged, so a caller can report and return in one statement; the line is
// printed only at a verbosity above 2.
YResult reportFailure(YResult result, int line)
{
    if (YLibraryVerbosity() > 2)
        YConsolePrint("Fail %s:%d with %d (%s)", kYWriteByteBufferFailSource, line, result, YResultMessage(result));
    return result;
}

} // namespace

YWriteByteBuffer::YWriteByteBuffer() : inlineMode_(true) {}

// With a null target, writes return kYResultNotReady.
YWriteByteBuffer::YWriteByteBuffer(YOutputStream* target) : inlineMode_(false), target_(target) {}

YWriteByteBuffer::~YWriteByteBuffer() = default;

void* YWriteByteBuffer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YOutputStream::cast(name);
}

YResult YWriteByteBuffer::leaveInlineMode()
{
    YSmartPtr<YMutableData> data = YMutableData::dataWithCapacity(kInlineCapacity * 2);
    if (!data || data->appendBytes(inlineStorage_, inlineLength_) < 0) return kYResultFail;
    data_ = data;
    target_ = YMake<YDataOutputStream>(data_);
    // Switched last: if the copy fails, the buffer stays inline with its bytes intact.
    inlineMode_ = false;
    return kYResultOK;
}

YResult YWriteByteBuffer::writeBytes(const void* bytes, uint64_t length)
{
    // Subtracting from the capacity cannot wrap, as adding a huge length could. With 2040 bytes
    // stored, 8 more still fit and 9 leave inline mode.
    if (inlineMode_ && length > kInlineCapacity - inlineLength_) {
        const YResult result = leaveInlineMode();
        if (result < 0) return result;
    }
    if (inlineMode_) {
        if (bytes)
            std::memcpy(inlineStorage_ + inlineLength_, bytes, length);
        else
            std::memset(inlineStorage_ + inlineLength_, 0, length);
        inlineLength_ += length;
        return kYResultOK;
    }
    if (!target_) return kYResultNotReady;
    if (bytes) return length == 0 ? kYResultOK : target_->write(bytes, length);
    // Zeros in pieces from a small cleared block.
    static const uint8_t kZeros[256] = {};
    YResult result = kYResultOK;
    // 600 zeros go out as 256, 256 and 88. After a failure the loop stops, but earlier pieces stay
    // written.
    while (length > 0 && result >= 0) {
        const uint64_t piece = length < sizeof(kZeros) ? length : sizeof(kZeros);
        result = target_->write(kZeros, piece);
        length -= piece;
    }
    return result;
}

// Reached when fewer than 10 inline bytes are left or the buffer is no longer inline. A short
// encoding can still land inline: writeBytes decides by its real length.
YResult YWriteByteBuffer::writeVarIntSlow(int64_t value)
{
    uint8_t encoded[kYVarIntMaximumLength];
    const uint64_t count = YVarIntEncode(value, encoded);
    // One write for the whole encoding (no write per byte on a forwarding buffer); a failure is
    // reported as the step that first failed would be: a continuation byte when there is one.
    const YResult result = writeBytes(encoded, count);
    if (result < 0) return reportFailure(result, count > 1 ? kFailLineContinuation : kFailLineLastByte);
    return result;
}

YResult YWriteByteBuffer::writeDataBlock(const void* bytes, uint64_t length)
{
    // The length travels as a signed integer, so a larger one would turn negative.
    if (length > static_cast<uint64_t>(INT64_MAX)) return kYResultInvalidArguments;
    const YResult result = writeVarInt(static_cast<int64_t>(length));
    // An empty block is just its length, a single 0 byte. If the bytes fail after this, the length
    // has already been written.
    if (result < 0 || length == 0) return result;
    return writeBytes(bytes, length);
}

YResult YWriteByteBuffer::writeDataBlock(const YData* data)
{
    // A null object writes the same as an empty one, so a reader cannot tell them apart.
    if (!data) return writeVarInt(0);
    return writeDataBlock(data->bytes(), data->length());
}

YResult YWriteByteBuffer::write(const void* bytes, uint64_t length)
{
    return writeBytes(bytes, length);
}

// Ask again after each write: leaving inline mode moves the collected bytes to data_, and an
// earlier pointer would not show later ones.
const uint8_t* YWriteByteBuffer::bytes() const
{
    if (inlineMode_) return inlineStorage_;
    return data_ ? static_cast<const uint8_t*>(data_->bytes()) : nullptr;
}

uint64_t YWriteByteBuffer::length() const
{
    if (inlineMode_) return inlineLength_;
    return data_ ? data_->length() : 0;
}
