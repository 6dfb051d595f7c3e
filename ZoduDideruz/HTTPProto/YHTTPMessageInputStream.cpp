#include "ZoduDideruz/HTTPProto/YHTTPMessageInputStream.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YTime.h"

#include <algorithm>
#include <cstring>
#include <mutex>

const YClassName YHTTPMessageInputStream::kClassName = "YHTTPMessageInputStream";

namespace {
const char* const kTag = "YHTTPMessageInputStream";
}

YHTTPMessageInputStream::YHTTPMessageInputStream(YInputStream* source, bool readRequests)
    : source_(source), readRequests_(readRequests), pending_(YMutableData::dataWithCapacity(32768))
{
}

void* YHTTPMessageInputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YInputStream::cast(name)) return found;
    if (name == MStreamSocketInfo::kClassName)
        return const_cast<MStreamSocketInfo*>(static_cast<const MStreamSocketInfo*>(this));
    return nullptr;
}

void YHTTPMessageInputStream::addListener(Listener* listener)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (listener) listeners_.emplace_back(listener);
}

void YHTTPMessageInputStream::removeAllListeners()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    listeners_.clear();
}

void YHTTPMessageInputStream::readMessage(YRunLoop* runLoop)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    message_ = readRequests_ ? YHTTPMessage::incomingRequestMessage() : YHTTPMessage::message();
    runLoop_ = runLoop;
    startRead();
}

void YHTTPMessageInputStream::cancelReadMessage()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (source_) source_->cancelAsyncRead();
    message_ = nullptr;
    runLoop_ = nullptr;
}

void YHTTPMessageInputStream::startRead()
{
    if (!source_ || !runLoop_) return tell(kYResultFail);
    source_->readAsync(runLoop_, buffer_, kReadSize, &bufferCount_,
                       YMakeSelectorMethod(this, &YHTTPMessageInputStream::onRead));
}

void YHTTPMessageInputStream::onRead(YResult result)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!message_) return;
    if (result < 0) return tell(result);
    YResult parsed = consume(buffer_, bufferCount_);
    if (parsed == 0) return startRead();
    tell(parsed < 0 ? parsed : finishHead());
}

YResult YHTTPMessageInputStream::readMessageAndWait()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!source_) return kYResultFail;
    message_ = readRequests_ ? YHTTPMessage::incomingRequestMessage() : YHTTPMessage::message();
    const double limit = source_->timeout();
    const double start = (static_cast<double>(YMonotonicMicroseconds()) / 1e6);
    for (;;) {
        double left =
            limit < 0 ? -1.0 : limit - ((static_cast<double>(YMonotonicMicroseconds()) / 1e6) - start);
        if (limit >= 0 && left <= 0) return kYResultTimeout;
        // The wait happens without this stream's lock, so cancel from another thread gets in.
        mutex_.unlock();
        YResult waited = source_->waitForBytes(left);
        mutex_.lock();
        if (isCancelled() || source_->isCancelled()) return kYResultCancelled;
        if (waited == kYResultSocketEmpty) continue;
        if (waited < 0) return waited;
        uint64_t got = 0;
        YResult result = source_->read(buffer_, kReadSize, &got);
        got = std::min<uint64_t>(got, kReadSize);
        if (result == kYResultSocketEmpty) continue;
        if (result < 0 && got == 0) return result;
        YResult parsed = consume(buffer_, got);
        if (parsed < 0) return parsed;
        if (parsed > 0) return finishHead();
        if (result < 0) return result; // the end came before the head did
    }
}

YResult YHTTPMessageInputStream::consume(const uint8_t* bytes, uint64_t count)
{
    uint64_t consumed = 0;
    YResult result = message_->parseBytes(bytes, count, &consumed, true);
    if (result < 0) return result;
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
        YLog(kTag, this, kYLogLevelDebug, "failed to create response from message");
        return kYResultFail;
    }
    return kYResultOK;
}

void YHTTPMessageInputStream::tell(YResult result)
{
    message_ = nullptr;
    YSmartPtr<YHTTPMessageInputStream> keep(this);
    std::vector<YSmartPtr<Listener>> listeners = listeners_;
    for (const auto& listener : listeners)
        listener->perform(this, result);
}

YSmartPtr<YHTTPRequest> YHTTPMessageInputStream::request() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return request_;
}

YSmartPtr<YHTTPResponse> YHTTPMessageInputStream::response() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return response_;
}

uint64_t YHTTPMessageInputStream::pendingLength() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return pending_->length();
}

YResult YHTTPMessageInputStream::waitForBytes(double seconds)
{
    YSmartPtr<YInputStream> source;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (pending_->length() > 0) return kYResultOK;
        source = source_;
    }
    return source ? source->waitForBytes(seconds) : kYResultFail;
}

YResult YHTTPMessageInputStream::read(void* buffer, uint64_t length, uint64_t* count)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (pending_->length() == 0) {
        if (!source_) return kYResultFail;
        uint64_t got = 0;
        YResult result = source_->read(buffer, length, &got);
        got = std::min(got, length);
        addBytesRead(got);
        if (count) *count = got;
        return result;
    }
    uint64_t take = std::min<uint64_t>(length, pending_->length());
    std::memcpy(buffer, pending_->bytes(), take);
    pending_->removeBytesInRange(YMakeRange(0, take));
    addBytesRead(take);
    if (count) *count = take;
    return kYResultOK;
}

void YHTTPMessageInputStream::cancel()
{
    YInputStream::cancel();
    YSmartPtr<YInputStream> source;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        source = source_;
    }
    if (source) source->cancel();
}

YSmartPtr<MRunLoopSource> YHTTPMessageInputStream::runLoopSource()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return source_ ? source_->runLoopSource() : nullptr;
}

YSmartPtr<YSocket> YHTTPMessageInputStream::socket() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    MStreamSocketInfo* info = source_ ? YCastPtr<MStreamSocketInfo>(source_.get()) : nullptr;
    return info ? info->socket() : nullptr;
}
