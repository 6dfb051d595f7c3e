#include "RizuDuvadudova/YStreamToString.h"

#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YUTF16ToUTF8.h"
#include "RizuDuvadudova/YUTF8.h"

const YClassName YStreamToString::kClassName = "YStreamToString";

namespace {

// The failure lines name the steps as the library always has: the source file and line.
constexpr const char* kYStreamToStringFailSource = "RizuDuvadudova/YStreamToString";
constexpr int kFailLineFirstByte = 17;
constexpr int kFailLineFollowingBytes = 25;

YResult reportFailure(YResult result, int line)
{
    if (YLibraryVerbosity() > 2)
        YConsolePrint("Fail %s:%d with %d (%s)", kYStreamToStringFailSource, line, result, YResultMessage(result));
    return result;
}

} // namespace

void* YStreamToString::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YObject::cast(name)) return found;
    if (name == MTextInput::kClassName) return const_cast<MTextInput*>(static_cast<const MTextInput*>(this));
    return nullptr;
}

YResult YStreamToString::setStream(YInputStream* stream)
{
    stream_ = stream;
    return kYResultOK;
}

YResult YStreamToString::readSequence()
{
    if (!stream_) return kYResultNotReady;
    if (sequenceLength_ == 0) {
        uint64_t got = 0;
        const YResult result = stream_->readFully(sequence_, 1, &got);
        if (result < 0) return reportFailure(result, kFailLineFirstByte);
        sequenceLength_ = 1;
    }
    const int32_t length = YUTF8SequenceLength(sequence_[0]);
    if (length < 0) {
        // The byte cannot start a character: drop it, so the next read goes on after it.
        sequenceLength_ = 0;
        return kYResultFail;
    }
    const auto wanted = static_cast<uint32_t>(length);
    if (sequenceLength_ < wanted) {
        uint64_t got = 0;
        const YResult result =
            stream_->readFully(sequence_ + sequenceLength_, wanted - sequenceLength_, &got);
        if (result < 0) {
            if (result != kYResultCancelled) sequenceLength_ += static_cast<uint32_t>(got);
            return reportFailure(result, kFailLineFollowingBytes);
        }
        sequenceLength_ = wanted;
    }
    return kYResultOK;
}

YResult YStreamToString::readCharacter(YUniChar* unit)
{
    if (hasPending_) {
        hasPending_ = false;
        if (unit) *unit = pending_;
        return kYResultOK;
    }
    const YResult result = readSequence();
    if (result < 0) return result;
    YUniChar units[6];
    size_t count = 0;
    const YUTF8Failure failure = YUTF8DecodeUTF16(sequence_, sequenceLength_, units, &count);
    sequenceLength_ = 0;
    if (failure != kYUTF8Valid || count == 0 || count > 2) return kYResultFail;
    if (count == 2) {
        pending_ = units[1];
        hasPending_ = true;
    }
    if (unit) *unit = units[0];
    return kYResultOK;
}

YResult YStreamToString::readCodePoint(uint32_t* codePoint)
{
    const YResult result = readSequence();
    if (result < 0) return result;
    uint32_t points[6];
    size_t count = 0;
    const YUTF8Failure failure = YUTF8DecodeUTF32(sequence_, sequenceLength_, points, &count);
    sequenceLength_ = 0;
    if (failure != kYUTF8Valid || count != 1) return kYResultFail;
    if (codePoint) *codePoint = points[0];
    return kYResultOK;
}
