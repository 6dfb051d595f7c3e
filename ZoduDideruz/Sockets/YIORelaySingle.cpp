/*
 * Alternates one read and one write on the run loop: readNext arms a read, readDone passes the
 * filled part of the shared buffer to the writer, and writeDone arms the next read. reading_ stays
 * set through the whole cycle, while writing_ marks the part in which the output is using the
 * buffer. Both callbacks check their flag first, so one that arrives after stop or fail has no
 * effect. The byte count comes from the output, and the rate is worked out from it when asked.
 */
#include "ZoduDideruz/Sockets/YIORelaySingle.h"

#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YTime.h"

const YClassName YIORelaySingle::kClassName = "YIORelaySingle";

namespace {
double monotonicSeconds()
{
    return static_cast<double>(YMonotonicMicroseconds()) / 1e6;
}
} // namespace

YIORelaySingle::YIORelaySingle(YRunLoop* runLoop, YInputStream* input, YOutputStream* output,
                               const char* name)
    : runLoop_(runLoop), name_(name ? name : ""), input_(input), output_(output),
      buffer_(YMutableData::dataWithLength(kBufferSize))
{
    writer_ = output ? YCastPtr<MOutputStreamAsyncWrite>(output) : nullptr;
    if (writer_) writer_->retain();
    writeDelegate_ = YMakeSelectorMethod(this, &YIORelaySingle::writeDone);
    readDelegate_ = YMakeSelectorMethod(this, &YIORelaySingle::readDone);
}

YIORelaySingle::~YIORelaySingle()
{
    stop();
    if (writer_) writer_->release();
}

void* YIORelaySingle::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> YIORelaySingle::description() const
{
    int32_t pending = pendingWrite();
    YSmartPtr<YString> text =
        YString::stringWithFormat("RS: isRead %d write pending %d", reading_ ? 1 : 0, pending);
    if (pending > 0 && output_)
        text = text->stringByAppendingFormat("%s", output_->description()->UTF8String());
    return text;
}

void YIORelaySingle::addFailureListener(FailureListener* listener)
{
    if (listener) listeners_.emplace_back(listener);
}

void YIORelaySingle::start()
{
    // stop leaves failed_ alone and nothing resets it, so a stopped direction can be started again
    // but a failed one cannot.
    if (reading_ || writing_ || failed_ || !input_) return;
    readNext();
}

void YIORelaySingle::readNext()
{
    reading_ = true;
    input_->readAsync(runLoop_, buffer_->mutableBytes(), kBufferSize, &bytesRead_, readDelegate_);
}

void YIORelaySingle::readDone(YResult result)
{
    // A failure listener may drop the last outside reference, so one is held here until the
    // callback has returned.
    YSmartPtr<YIORelaySingle> keep(this);
    if (!reading_) return;
    if (result != kYResultOK) {
        fail(result);
        return;
    }
    if (!writer_) {
        fail(kYResultNotImplemented);
        return;
    }
    lastWriteStart_ = YCurrentTimeSinceReferenceDate();
    writing_ = true;
    // The count is capped at the buffer size, so the write cannot run past the buffer and the
    // value fits an int32_t.
    pendingWrite_ = static_cast<int32_t>(bytesRead_ < kBufferSize ? bytesRead_ : kBufferSize);
    YResult queued =
        writer_->writeAsync(runLoop_, buffer_->bytes(), static_cast<uint64_t>(pendingWrite_), writeDelegate_);
    if (queued < 0) fail(queued);
}

void YIORelaySingle::writeDone(YOutputStream*, YResult result)
{
    YSmartPtr<YIORelaySingle> keep(this);
    if (!writing_) return;
    if (result < 0) {
        fail(result);
        return;
    }
    writing_ = false;
    pendingWrite_ = 0;
    if (reading_) readNext();
}

void YIORelaySingle::fail(YResult result)
{
    // The bytes of a failed write are dropped; nothing restarts the direction.
    failed_ = true;
    reading_ = false;
    writing_ = false;
    pendingWrite_ = 0;
    // Iterating over a copy keeps the loop valid if a listener adds another one during the call;
    // the new one does not hear this failure.
    std::vector<YSmartPtr<FailureListener>> listeners = listeners_;
    for (auto& listener : listeners)
        listener->perform(this, result);
}

void YIORelaySingle::stop()
{
    if (reading_ && input_) input_->cancelAsyncRead();
    reading_ = false;
    if (writing_ && writer_) writer_->cancelAsyncWrite();
    writing_ = false;
    pendingWrite_ = 0;
}

uint64_t YIORelaySingle::bytesWritten() const
{
    return output_ ? output_->bytesWritten() : 0;
}

int64_t YIORelaySingle::rate()
{
    double now = monotonicSeconds();
    if (lastSampleTime_ >= 0 && now - lastSampleTime_ <= 1.0) return static_cast<int64_t>(rate_);
    return static_cast<int64_t>(sampleRate(now));
}

double YIORelaySingle::sampleRate(double time)
{
    // With 3,000 bytes at time 10 and 8,000 at time 12 the rate is 5,000 / 2 = 2,500. A sample
    // whose time has not advanced keeps the old rate, which avoids dividing by zero.
    uint64_t written = bytesWritten();
    if (lastSampleTime_ >= 0 && time > lastSampleTime_)
        rate_ = static_cast<double>(written - bytesAtLastSample_) / (time - lastSampleTime_);
    else if (lastSampleTime_ < 0)
        rate_ = 0;
    bytesAtLastSample_ = written;
    lastSampleTime_ = time;
    return rate_;
}
