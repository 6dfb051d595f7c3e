/*
 * Two paths drive the same head parser. The run loop path goes from readMessage through startRead
 * and onRead, which repeat until tell reports the end to the listeners; the blocking path,
 * readMessageAndWait, loops on the caller's thread. Both hand their bytes to consume and end a
 * complete head in finishHead, which fills response_. A null message_ means that no head is being
 * read, and both paths stop when they find it so. Methods that call the source copy source_ under
 * state_ and make the call after releasing it.
 */
#include "ZoduDideruz/HTTPProto/YHTTPMessageInputStream.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YTime.h"

#include <algorithm>
#include <cstring>
#include <mutex>

const YClassName YHTTPMessageInputStream::kClassName = "YHTTPMessageInputStream";

namespace {

const char* const kYHTTPMessageInputStreamTag = "YHTTPMessageInputStream";

// Seconds on a monotonic clock, so 1,500,000 microseconds give 1.5. Only differences between two
// calls are used, and a change of the wall clock does not disturb them.
double now()
{
    return static_cast<double>(YMonotonicMicroseconds()) / 1e6;
}

} // namespace

YHTTPMessageInputStream::YHTTPMessageInputStream(YInputStream* source, bool readRequests)
    : source_(source), readRequests_(readRequests), pending_(YMutableData::dataWithCapacity(32768))
{
}

void* YHTTPMessageInputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YInputStream::cast(name)) return found;
    // The static_cast must come before the result becomes void*. With two base classes the
    // MStreamSocketInfo part lies at another address than the object's start, and a void* can no
    // longer be adjusted to it.
    if (name == MStreamSocketInfo::kClassName)
        return const_cast<MStreamSocketInfo*>(static_cast<const MStreamSocketInfo*>(this));
    return nullptr;
}

void YHTTPMessageInputStream::addListener(Listener* listener)
{
    std::lock_guard<YMutexInline> lock(state_);
    if (listener) listeners_.emplace_back(listener);
}

void YHTTPMessageInputStream::removeAllListeners()
{
    std::lock_guard<YMutexInline> lock(state_);
    listeners_.clear();
}

void YHTTPMessageInputStream::readMessage(YRunLoop* runLoop)
{
    {
        std::lock_guard<YMutexInline> lock(state_);
        message_ = readRequests_ ? YHTTPMessage::incomingRequestMessage() : YHTTPMessage::message();
        runLoop_ = runLoop;
    }
    startRead();
}

// Clearing message_ before the source is asked makes a completion that still arrives return early
// from onRead without telling anyone. source_ stays, so the stream itself can still be read.
void YHTTPMessageInputStream::cancelReadMessage()
{
    YSmartPtr<YInputStream> source;
    {
        std::lock_guard<YMutexInline> lock(state_);
        source = source_;
        message_ = nullptr;
        runLoop_ = nullptr;
    }
    if (source) source->cancelAsyncRead();
}

// Without this stream's lock: the source's completion comes back holding the source's lock and
// then takes this one.
void YHTTPMessageInputStream::startRead()
{
    YSmartPtr<YInputStream> source;
    YSmartPtr<YRunLoop> loop;
    {
        std::lock_guard<YMutexInline> lock(state_);
        source = source_;
        loop = runLoop_;
    }
    if (!source || !loop) return tell(kYResultFail);
    // The read ends after this function has returned, so the buffer and its count are members and
    // not locals. onRead uses them up before it starts the next read.
    source->readAsync(loop, buffer_, kReadSize, &bufferCount_,
                      YMakeSelectorMethod(this, &YHTTPMessageInputStream::onRead));
}

void YHTTPMessageInputStream::onRead(YResult result)
{
    // A completion run from here may drop the last outside reference to this object.
    YSmartPtr<YHTTPMessageInputStream> keep(this);
    YResult outcome = 0;
    {
        std::lock_guard<YMutexInline> lock(state_);
        if (!message_) return;
        if (result < 0) {
            outcome = result;
        } else {
            YResult parsed = consume(buffer_, bufferCount_);
            // The meanings change here: consume's 0 (more bytes needed) becomes 1, read again,
            // while its 1 (head complete) becomes finishHead's result, which is 0 or a failure.
            outcome = parsed < 0 ? parsed : parsed == 0 ? 1 : finishHead();
        }
    }
    // startRead and tell take state_ themselves, so both run after the block above has released
    // it.
    if (outcome == 1) return startRead();
    tell(outcome);
}

YResult YHTTPMessageInputStream::readMessageAndWait()
{
    YSmartPtr<YInputStream> source;
    {
        std::lock_guard<YMutexInline> lock(state_);
        source = source_;
        message_ = readRequests_ ? YHTTPMessage::incomingRequestMessage() : YHTTPMessage::message();
    }
    if (!source) return kYResultFail;
    const double limit = source->timeout();
    const double start = now();
    for (;;) {
        // The time-out covers the whole head and not each wait: with a limit of 5 and 2 seconds
        // gone, 3 are left. A negative limit waits without end, and a limit of 0 gives
        // kYResultTimeout before the first wait.
        double left = limit < 0 ? -1.0 : limit - (now() - start);
        if (limit >= 0 && left <= 0) return kYResultTimeout;
        // No lock is held while waiting, so cancel from another thread gets in.
        YResult waited = source->waitForBytes(left);
        // Checked before the wait's own result, so a cancel of either stream is reported as
        // kYResultCancelled whatever the wait returned.
        if (isCancelled() || source->isCancelled()) return kYResultCancelled;
        if (waited == kYResultSocketEmpty) continue;
        if (waited < 0) return waited;
        uint64_t got = 0;
        YResult result = source->read(buffer_, kReadSize, &got);
        got = std::min<uint64_t>(got, kReadSize);
        if (result == kYResultSocketEmpty) continue;
        // A failure that comes with bytes is held back until they are parsed, because they may
        // complete the head.
        if (result < 0 && got == 0) return result;
        std::lock_guard<YMutexInline> lock(state_);
        // cancelReadMessage may have cleared the message while no lock was held.
        if (!message_) return kYResultCancelled;
        YResult parsed = consume(buffer_, got);
        if (parsed < 0) return parsed;
        if (parsed > 0) return finishHead();
        if (result < 0) return result; // the end came before the head did
    }
}

// The caller holds state_ and has checked message_. Parsing stops at the end of the head: if 100
// bytes come in and the parser takes 80, the other 20 go to pending_ for read to serve.
YResult YHTTPMessageInputStream::consume(const uint8_t* bytes, uint64_t count)
{
    uint64_t consumed = 0;
    YResult result = message_->parseBytes(bytes, count, &consumed, true);
    if (result < 0) return result;
    // Keeps the subtraction below from wrapping.
    consumed = std::min(consumed, count);
    if (consumed < count) pending_->appendBytes(bytes + consumed, count - consumed);
    return message_->isHeadComplete() ? 1 : 0;
}

YResult YHTTPMessageInputStream::finishHead()
{
    YSmartPtr<YHTTPMessage> message = std::move(message_);
    // A request head is not read by anything yet; only responses are made here.
    if (readRequests_) return kYResultFail;
    response_ = YHTTPResponse::responseWithMessage(message);
    if (!response_) {
        YLog(kYHTTPMessageInputStreamTag, this, kYLogLevelDebug, "failed to create response from message");
        return kYResultFail;
    }
    return kYResultOK;
}

// Without the lock: listeners may call back into this stream or its owner.
void YHTTPMessageInputStream::tell(YResult result)
{
    YSmartPtr<YHTTPMessageInputStream> keep(this);
    std::vector<YSmartPtr<Listener>> listeners;
    {
        std::lock_guard<YMutexInline> lock(state_);
        // Cleared before the listeners run, so that a listener may call readMessage and its new
        // message is not wiped afterwards.
        message_ = nullptr;
        // The copy lets a listener add or remove listeners during the round. One removed meanwhile
        // still hears this result.
        listeners = listeners_;
    }
    for (const auto& listener : listeners)
        listener->perform(this, result);
}

YSmartPtr<YHTTPRequest> YHTTPMessageInputStream::request() const
{
    std::lock_guard<YMutexInline> lock(state_);
    return request_;
}

YSmartPtr<YHTTPResponse> YHTTPMessageInputStream::response() const
{
    std::lock_guard<YMutexInline> lock(state_);
    return response_;
}

uint64_t YHTTPMessageInputStream::pendingLength() const
{
    std::lock_guard<YMutexInline> lock(state_);
    return pending_->length();
}

YResult YHTTPMessageInputStream::waitForBytes(double seconds)
{
    YSmartPtr<YInputStream> source;
    {
        std::lock_guard<YMutexInline> lock(state_);
        if (pending_->length() > 0) return kYResultOK;
        source = source_;
    }
    return source ? source->waitForBytes(seconds) : kYResultFail;
}

// One call is served from the kept bytes or from the source, not from both: with 20 bytes kept and
// a length of 50 it returns 20, and the next call goes to the source.
YResult YHTTPMessageInputStream::read(void* buffer, uint64_t length, uint64_t* count)
{
    YSmartPtr<YInputStream> source;
    uint64_t got = 0;
    YResult result = kYResultOK;
    {
        std::lock_guard<YMutexInline> lock(state_);
        got = std::min<uint64_t>(length, pending_->length());
        if (got > 0) {
            std::memcpy(buffer, pending_->bytes(), got);
            pending_->removeBytesInRange(YMakeRange(0, got));
        }
        source = source_;
    }
    if (got == 0) {
        if (!source) return kYResultFail;
        result = source->read(buffer, length, &got);
        got = std::min(got, length);
    }
    {
        // The counter belongs to the base, under its own lock.
        std::lock_guard<YMutexInline> lock(mutex_);
        addBytesRead(got);
    }
    // The count is written for a failed source read too, so the caller can see bytes that came
    // with the failure.
    if (count) *count = got;
    return result;
}

void YHTTPMessageInputStream::cancel()
{
    YInputStream::cancel();
    YSmartPtr<YInputStream> source;
    {
        std::lock_guard<YMutexInline> lock(state_);
        source = source_;
    }
    if (source) source->cancel();
}

// The source is asked without this stream's lock, as everywhere: its completions come back
// holding its own lock and then take this one.
YSmartPtr<MRunLoopSource> YHTTPMessageInputStream::runLoopSource()
{
    YSmartPtr<YInputStream> source;
    {
        std::lock_guard<YMutexInline> lock(state_);
        source = source_;
    }
    return source ? source->runLoopSource() : nullptr;
}

YSmartPtr<YSocket> YHTTPMessageInputStream::socket() const
{
    YSmartPtr<YInputStream> source;
    {
        std::lock_guard<YMutexInline> lock(state_);
        source = source_;
    }
    // A source that does not offer MStreamSocketInfo has no socket to give, and the result is
    // null.
    MStreamSocketInfo* info = source ? YCastPtr<MStreamSocketInfo>(source.get()) : nullptr;
    return info ? info->socket() : nullptr;
}
