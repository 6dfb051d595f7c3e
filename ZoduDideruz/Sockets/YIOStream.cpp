/*
 * Turns a byte count into a read that completes once on the run loop, and passes writes on to the
 * output's asynchronous writer. read either registers the input with the loop or, when bytes are
 * already waiting, queues performedDrain; both paths end in drain, which reads until the count is
 * met or the socket is empty. remaining_ holds what is still owed and readCompletion_ tells
 * whether a read is active. Completions are moved out of their members before they are called, so
 * they may start the next operation themselves.
 */
#include "ZoduDideruz/Sockets/YIOStream.h"

#include "ZoduDideruz/Sockets/MStreamSocketInfo.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include "RizuDuvadudova/YLog.h"

#include <algorithm>

const YClassName YIOStream::kClassName = "YIOStream";

namespace {
constexpr uint64_t kBufferCapacity = 32768;
// Without a chunk handler the buffer grows by at most this much per read, so its size follows
// the bytes that really came rather than the count asked for.
constexpr uint64_t kGrowthStep = 65536;
} // namespace

YIOStream::YIOStream(YRunLoop* runLoop, YInputStream* input, YOutputStream* output, const char* tag)
    : input_(input), output_(output), tag_(tag ? tag : "YIOStream"), runLoop_(runLoop)
{
    writer_ = output ? YCastPtr<MOutputStreamAsyncWrite>(output) : nullptr;
    if (writer_) writer_->retain();
    sourceDelegate_ = YMakeSelectorMethod(this, &YIOStream::sourceEvent);
    drainPerformer_ = YMakeSelector(this, &YIOStream::performedDrain);
    writeDelegate_ = YMakeSelectorMethod(this, &YIOStream::writeDone);
}

YIOStream::~YIOStream()
{
    stop();
    if (writer_) writer_->release();
}

YSmartPtr<YIOStream> YIOStream::streamWithSocket(YRunLoop* runLoop, YSocket* socket, const char* tag)
{
    if (!socket) return nullptr;
    return YMake<YIOStream>(runLoop, YSocketInputStream::streamWithSocket(socket),
                            YSocketOutputStream::streamWithSocket(socket), tag);
}

void* YIOStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YIOStream::read(uint64_t n, ReadCompletion* completion, ReadCompletion* chunkHandler)
{
    remaining_ += n;
    readCompletion_ = completion;
    chunkHandler_ = chunkHandler;
    if (!buffer_) buffer_ = YMutableData::dataWithCapacity(kBufferCapacity);
    buffer_->setLength(0);
    if (!input_ || !runLoop_) return;
    // Nothing to wait for (a read of 0 bytes): complete on the next iteration all the same.
    if (remaining_ > 0 && input_->waitForBytes(0.0) != kYResultOK) {
        scheduleReads();
        return;
    }
    // The queued drain does the reading from here, so the source is not needed; drain registers it
    // again if the bytes run short.
    if (scheduled_) unscheduleReads();
    runLoop_->performSelector(drainPerformer_, false);
}

void YIOStream::scheduleReads()
{
    // At most one registration exists at a time, which lets unscheduleReads undo it with a single
    // removal.
    if (scheduled_ || !input_) return;
    input_->scheduleInRunLoop(runLoop_, sourceDelegate_, tag_);
    scheduled_ = true;
}

void YIOStream::unscheduleReads()
{
    if (!scheduled_) return;
    input_->removeFromRunLoop(runLoop_);
    scheduled_ = false;
}

void YIOStream::stopReading()
{
    unscheduleReads();
}

YResult YIOStream::failRead(YResult result)
{
    // The state is cleared before the call, so a read started from inside the completion is not
    // wiped out afterwards.
    YSmartPtr<ReadCompletion> completion = std::move(readCompletion_);
    chunkHandler_ = nullptr;
    remaining_ = 0;
    if (completion) completion->perform(this, nullptr, result);
    return result;
}

// Takes what the input has without waiting for more. A read of 100,000 bytes with no chunk handler
// asks for 65,536 and then 34,464 if each ask is filled; with a handler it asks for 32,768 three
// times and then 1,696. A return of kYResultOK can also mean that bytes are still owed, so callers
// look at remaining_ and readCompletion_ as well.
YResult YIOStream::drain()
{
    YSmartPtr<YIOStream> keep(this);
    while (remaining_ > 0) {
        const bool chunked = chunkHandler_ != nullptr;
        // Pieces for a handler overwrite each other from the start of the buffer; without a
        // handler each read is appended to the bytes already kept.
        const uint64_t kept = chunked ? 0 : buffer_->length();
        const uint64_t ask = std::min(remaining_, chunked ? kBufferCapacity : kGrowthStep);
        if (buffer_->setLength(kept + ask) < 0) return failRead(kYResultFail);
        uint64_t got = 0;
        YResult result = input_->read(static_cast<uint8_t*>(buffer_->mutableBytes()) + kept, ask, &got);
        got = std::min(got, ask);
        if (result == kYResultSocketEmpty || (result == kYResultOK && got == 0)) {
            // The buffer was enlarged for the ask, so it is cut back to the bytes that really
            // arrived.
            buffer_->setLength(kept);
            break;
        }
        if (result != kYResultOK) {
            buffer_->setLength(kept);
            YLog(kClassName, this, kYLogLevelDebug, "ERROR %d", result);
            return failRead(result);
        }
        buffer_->setLength(kept + got);
        remaining_ -= got;
        if (chunked) {
            // A handler that calls stop clears chunkHandler_, so this local reference keeps the
            // object alive until its call returns.
            YSmartPtr<ReadCompletion> handler = chunkHandler_;
            handler->perform(this, buffer_, kYResultOK);
            if (!readCompletion_) return kYResultOK; // stopped by the handler
        }
    }
    if (remaining_ > 0) {
        // Here the input ran dry before the count was met, and the next readable event continues
        // from remaining_.
        scheduleReads();
        return kYResultOK;
    }
    YSmartPtr<ReadCompletion> completion = std::move(readCompletion_);
    const bool chunked = chunkHandler_ != nullptr;
    chunkHandler_ = nullptr;
    if (completion) completion->perform(this, chunked ? nullptr : buffer_.get(), kYResultOK);
    return kYResultOK;
}

void YIOStream::sourceEvent(YObject*, int32_t events)
{
    YSmartPtr<YIOStream> keep(this);
    // A readable event that also reports the end is read first: the last bytes come before the
    // end, which the read itself then reports.
    const bool readable = (events & kYRunLoopEventRead) && !(events & kYRunLoopEventError);
    if (!readable && (events & (kYRunLoopEventError | kYRunLoopEventEnd))) {
        unscheduleReads();
        // An error event becomes kYResultFail and a plain end becomes kYResultEOF. With no read
        // active there is nobody to tell, and only the registration goes.
        if (readCompletion_) failRead(events & kYRunLoopEventError ? kYResultFail : kYResultEOF);
        return;
    }
    if (readable && readCompletion_) {
        if (drain() < 0) {
            YLog(kClassName, this, kYLogLevelDebug, "stopping reads");
            unscheduleReads();
        } else if (remaining_ == 0 && !readCompletion_) {
            // A completion that has already started another read leaves readCompletion_ set, and
            // the registration then stays for that read.
            unscheduleReads();
        }
        return;
    }
    if (remaining_ == 0 || !readCompletion_) unscheduleReads();
}

void YIOStream::performedDrain()
{
    YSmartPtr<YIOStream> keep(this);
    // stop may have run after this drain was queued; the cleared completion turns it into a no-op.
    if (!readCompletion_) return;
    YResult result = drain();
    if ((result < 0 || remaining_ == 0) && !readCompletion_) unscheduleReads();
}

YResult YIOStream::write(const void* bytes, uint64_t length, WriteCompletion* completion)
{
    if (!writer_) return kYResultNotImplemented;
    writeCompletion_ = completion;
    writePending_ = true;
    YResult result = writer_->writeAsync(runLoop_, bytes, length, writeDelegate_);
    // The caller learns of a refused write from the return value, and clearing the flag keeps stop
    // from cancelling a write that was not queued.
    if (result < 0) writePending_ = false;
    return result;
}

void YIOStream::writeDone(YOutputStream*, YResult result)
{
    YSmartPtr<YIOStream> keep(this);
    writePending_ = false;
    YSmartPtr<WriteCompletion> completion = std::move(writeCompletion_);
    if (completion) completion->perform(this, result);
}

void YIOStream::stop()
{
    unscheduleReads();
    if (writePending_ && writer_) writer_->cancelAsyncWrite();
    writePending_ = false;
    // Clearing this also ends a drain in progress: after each chunk it checks whether the
    // completion is still there.
    readCompletion_ = nullptr;
    chunkHandler_ = nullptr;
    writeCompletion_ = nullptr;
    remaining_ = 0;
}

YSmartPtr<YSocket> YIOStream::socket() const
{
    // The socket is known only through the input; an input that does not answer MStreamSocketInfo
    // gives null.
    auto* info = input_ ? YCastPtr<MStreamSocketInfo>(input_.get()) : nullptr;
    return info ? info->socket() : nullptr;
}

uint64_t YIOStream::bytesRead() const
{
    return input_ ? input_->bytesRead() : 0;
}

uint64_t YIOStream::bytesWritten() const
{
    return output_ ? output_->bytesWritten() : 0;
}
