/*
 * Sends plaintext through the TLS core shared with the session, either blocking or with a
 * completion. The asynchronous path runs from writeAsync, through onHandshakeDone if the handshake
 * is still open, to sendAsync; the result then arrives through report or onWritten. The mutex
 * guards the single pending completion and its data, and whoever delivers the completion moves it
 * out first, so it runs at most once.
 */
#include "ZoduDideruz/SSLStream/OpenSSL/YOpenSSLOutputStream.h"

#include "ZoduDideruz/Sockets/YSocket.h"

#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableData.h"

#include <cerrno>
#include <mutex>

const YClassName YOpenSSLOutputStream::kClassName = "YOpenSSLOutputStream";

namespace {
const char* const kYOpenSSLOutputStreamTag = "YSSL";
}

YOpenSSLOutputStream::YOpenSSLOutputStream(YSSL* core, YInputStream* input, YOutputStream* output)
    : core_(core), input_(input), output_(output)
{
    written_ = YMakeSelectorMethod(this, &YOpenSSLOutputStream::onWritten);
}

YOpenSSLOutputStream::~YOpenSSLOutputStream()
{
    // The core is reference-counted and can outlive this stream, so a completion registered for
    // the stream is withdrawn first.
    core_->dropWriteCompletion(this);
}

void* YOpenSSLOutputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YSSLOutputStream::cast(name)) return found;
    if (name == MOutputStreamAsyncWrite::kClassName)
        return const_cast<MOutputStreamAsyncWrite*>(static_cast<const MOutputStreamAsyncWrite*>(this));
    if (name == MStreamSocketInfo::kClassName)
        return const_cast<MStreamSocketInfo*>(static_cast<const MStreamSocketInfo*>(this));
    return nullptr;
}

YResult YOpenSSLOutputStream::write(const void* bytes, uint64_t length)
{
    std::unique_lock<YMutexInline> lock(mutex_);
    YSmartPtr<YSSL> core = core_;
    // Neither the handshake nor the engine write runs under the lock, so cancel can set its flag
    // meanwhile. That is why the flags are tested again each time the lock is retaken.
    lock.unlock();
    YResult result = core->handshakeStep();
    lock.lock();
    // The handshake's would-block code is the reading side's -102; writers report -101 instead.
    if (result == -102) return -101;
    if (result < 0) return result;
    if (sideCancelled_ || cancelled_) return -3;
    if (length == 0) return 0;
    lock.unlock();
    int32_t last = core->writeBytes(bytes, length);
    lock.lock();
    // Cancellation takes precedence over whatever the engine returned, even a success.
    if (sideCancelled_ || cancelled_) return -3;
    switch (last) {
    case kYSSLEngineWantRead:
    case kYSSLEngineWantWrite:
        return -101;
    case kYSSLEngineNone:
        bytesWritten_ += length;
        return 0;
    case kYSSLEngineSyscall:
        YLog(kYOpenSSLOutputStreamTag, this, kYLogLevelDebug, "ssl write errno %d", errno);
        return -1;
    default:
        YLog(kYOpenSSLOutputStreamTag, this, kYLogLevelDebug, "SSL write problem %d", last);
        return -1;
    }
}

void YOpenSSLOutputStream::cancel()
{
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        // Set before the underlying streams are cancelled, so a write woken by that finds the flag
        // and returns -3.
        sideCancelled_ = true;
    }
    input_->cancel();
    output_->cancel();
    YSSLOutputStream::cancel();
}

YResult YOpenSSLOutputStream::writeAsync(YRunLoop* runLoop, const void* bytes, uint64_t length,
                                         Completion* completion)
{
    // Keeps the stream alive until the call ends. It is declared before the lock so that it is
    // destroyed after it: the mutex is a member and must be unlocked before the stream can go.
    YSmartPtr<YOpenSSLOutputStream> hold(this);
    std::lock_guard<YMutexInline> lock(mutex_);
    // Stored before any check, because report delivers whatever is pending. The function itself
    // returns 0 even for a cancelled or failed session; the outcome reaches the caller only
    // through the completion.
    pendingCompletion_ = completion;
    pendingRunLoop_ = runLoop;
    if (sideCancelled_ || cancelled_) {
        report(runLoop, -3);
        return 0;
    }
    if (YResult failure = core_->failure(); failure < 0) {
        // A rejected session carries nothing.
        report(runLoop, failure);
        return 0;
    }
    if (core_->isHandshakeDone()) {
        sendAsync(runLoop, bytes, length);
        return 0;
    }
    pendingData_ = YMutableData::dataWithBytes(bytes, length);
    core_->startHandshake(runLoop, YMakeSelectorMethod(this, &YOpenSSLOutputStream::onHandshakeDone));
    return 0;
}

// Both callers hold the mutex. When the write is queued, onWritten finishes it later; otherwise
// the result is reported from here.
void YOpenSSLOutputStream::sendAsync(YRunLoop* runLoop, const void* bytes, uint64_t length)
{
    bool queued = false;
    int32_t last = core_->writeBytesAsync(runLoop, bytes, length, this, written_, &queued);
    if (last != kYSSLEngineNone) {
        // The session's kept failure says more than the general -1, so it is preferred when there
        // is one.
        YResult failure = core_->failure();
        report(runLoop, failure < 0 ? failure : -1);
        return;
    }
    // Counted once the engine accepts the bytes, even if a queued write has yet to finish.
    bytesWritten_ += length;
    // An underlying output without asynchronous writes took the bytes at once.
    if (!queued) report(runLoop, 0);
}

void YOpenSSLOutputStream::report(YRunLoop* runLoop, YResult result)
{
    YSmartPtr<Completion> completion = std::move(pendingCompletion_);
    if (!completion) return;
    YSmartPtr<YSelector> call = completion->bind(this, result);
    // Handed to the run loop and not performed here, because the callers hold the mutex and a
    // completion may call back into the stream.
    YPerformOnRunLoop(call, runLoop, false);
}

void YOpenSSLOutputStream::onHandshakeDone(YResult result)
{
    YLog(kYOpenSSLOutputStreamTag, this, kYLogLevelDebug, "didHandshake, result %d", result);
    YSmartPtr<YMutableData> data;
    YSmartPtr<Completion> completion;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        data = std::move(pendingData_);
        // After cancelAsyncWrite both the data and the completion are null, so a late handshake
        // result sends nothing and calls nobody.
        if (result >= 0 && data && pendingCompletion_) {
            sendAsync(pendingRunLoop_, data->bytes(), data->length());
            return;
        }
        completion = std::move(pendingCompletion_);
    }
    // Performed outside the lock, so the completion can start the next write. A failed handshake
    // passes its code on, such as -3; positive results become 0.
    if (completion) completion->perform(this, result < 0 ? result : 0);
}

void YOpenSSLOutputStream::onWritten(YOutputStream*, YResult result)
{
    YSmartPtr<Completion> completion;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        // Moved out under the lock, which leaves the slot free for a write started from inside the
        // completion.
        completion = std::move(pendingCompletion_);
    }
    if (completion) completion->perform(this, result);
}

void YOpenSSLOutputStream::cancelAsyncWrite()
{
    core_->cancelHandshake();
    // An underlying output without asynchronous writes gives null here and has nothing to cancel.
    if (auto* writer = YCastPtr<MOutputStreamAsyncWrite>(output_)) writer->cancelAsyncWrite();
    core_->dropWriteCompletion(this);
    // Taken only after the calls into the core and the output, so those run without this stream's
    // lock.
    std::lock_guard<YMutexInline> lock(mutex_);
    pendingCompletion_ = nullptr;
    pendingData_ = nullptr;
}

YSmartPtr<YSocket> YOpenSSLOutputStream::socket() const
{
    auto* info = YCastPtr<MStreamSocketInfo>(output_);
    return info ? info->socket() : nullptr;
}
