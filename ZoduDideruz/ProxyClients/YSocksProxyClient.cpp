#include "ZoduDideruz/ProxyClients/YSocksProxyClient.h"

#include "RizuDuvadudova/MOutputStreamAsyncWrite.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"

#include <cstring>
#include <mutex>

const YClassName YSocksProxyClient::kClassName = "YSocksProxyClient";

namespace {

const char* const kYSocksProxyClientTag = "YSocksProxy";

bool isType(const YString* type, const char* name)
{
    return type && type->compareCString(name, kYStringEncodingUTF8) == 0;
}

bool isSocks5(const YString* type)
{
    return isType(type, "socks") || isType(type, "socks5");
}

uint64_t utf8Length(const YString* text)
{
    const char* bytes = text ? text->UTF8String() : nullptr;
    return bytes ? std::strlen(bytes) : 0;
}

void appendCounted(YMutableData* message, const YString* text)
{
    uint64_t length = utf8Length(text);
    message->appendByte(static_cast<uint8_t>(length));
    if (length) message->appendBytes(text->UTF8String(), length);
}

void appendPort(YMutableData* message, int64_t port)
{
    message->appendByte(static_cast<uint8_t>((port >> 8) & 0xff));
    message->appendByte(static_cast<uint8_t>(port & 0xff));
}

} // namespace

YObject* YSocksProxyClient::create()
{
    return new YSocksProxyClient;
}

void YSocksProxyClient::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YProxyClient::kClassName,
                                                           &YSocksProxyClient::create, 1);
}

void* YSocksProxyClient::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YProxyClient::cast(name);
}

bool YSocksProxyClient::canHandleProxy(const YProxyInfo* proxy) const
{
    return proxy && (isSocks5(proxy->type()) || isType(proxy->type(), "socks4"));
}

YResult YSocksProxyClient::prepareSocks5(const YHostEndpoint* destination, const YString* user,
                                         const YString* password)
{
    if (!destination || !destination->host()) return kYResultFail;
    const bool offerCredentials = utf8Length(user) > 0 && utf8Length(password) > 0;
    if (utf8Length(user) > 255) {
        YLog(kYSocksProxyClientTag, this, kYLogLevelDebug, "username too long");
        return kYResultFail;
    }
    if (utf8Length(password) > 255) {
        YLog(kYSocksProxyClientTag, this, kYLogLevelDebug, "password too long");
        return kYResultFail;
    }
    if (utf8Length(destination->host()) > 255) {
        YLog(kYSocksProxyClientTag, this, kYLogLevelDebug, "address too long");
        return kYResultFail;
    }
    static const uint8_t kPlain[] = {5, 1, 0};
    static const uint8_t kWithCredentials[] = {5, 2, 0, 2};
    greeting_ = offerCredentials ? YMutableData::dataWithBytes(kWithCredentials, sizeof kWithCredentials)
                                 : YMutableData::dataWithBytes(kPlain, sizeof kPlain);
    credentials_ = nullptr;
    if (offerCredentials) {
        credentials_ = YMutableData::data();
        credentials_->appendByte(1);
        appendCounted(credentials_, user);
        appendCounted(credentials_, password);
    }
    static const uint8_t kConnectPrefix[] = {5, 1, 0, 3};
    request_ = YMutableData::dataWithBytes(kConnectPrefix, sizeof kConnectPrefix);
    appendCounted(request_, destination->host());
    appendPort(request_, destination->port());
    return kYResultOK;
}

// ---- blocking handshakes ----

YResult YSocksProxyClient::readExactly(uint64_t length)
{
    YSmartPtr<YInputStream> input;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (cancelled_) return kYResultCancelled;
        input = input_;
    }
    uint64_t count = 0;
    YResult result = input->readFully(reply_, length, &count);
    if (result >= 0 && count != length) result = kYResultEOF;
    return result < 0 ? result : kYResultOK;
}

YResult YSocksProxyClient::writeAll(const YMutableData* message)
{
    YSmartPtr<YOutputStream> output;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (cancelled_) return kYResultCancelled;
        output = output_;
    }
    return output->write(message->bytes(), message->length());
}

YResult YSocksProxyClient::connect(const YString* type, YInputStream* input, YOutputStream* output,
                                   const YHostEndpoint* destination, const YString* user,
                                   const YString* password)
{
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (!input || !output) return kYResultFail;
        input_ = input;
        output_ = output;
    }
    if (isType(type, "socks4")) return connectSocks4(destination);
    if (!isSocks5(type)) return kYResultFail;
    if (prepareSocks5(destination, user, password) < 0) return kYResultFail;
    return connectSocks5();
}

YResult YSocksProxyClient::connectSocks5()
{
    YResult greeting = writeAll(greeting_);
    if (greeting < 0) return greeting;
    YResult result = readExactly(2);
    if (result < 0) return result;
    if (reply_[0] != 5) {
        YLog(kYSocksProxyClientTag, this, kYLogLevelDebug, "wrong socks version reply");
        return kYResultProxyRefused;
    }
    if (reply_[1] == 0xff) {
        YLog(kYSocksProxyClientTag, this, kYLogLevelDebug, "no valid auth");
        return kYResultProxyNoAcceptableMethod;
    }
    if (reply_[1] == 2) {
        // A proxy that picks a method it was not offered gets nothing.
        if (!credentials_) return kYResultProxyAuthFailed;
        if ((result = writeAll(credentials_)) < 0) return result;
        if ((result = readExactly(2)) < 0) return result;
        if (reply_[1] != 0) return kYResultProxyAuthFailed;
    } else if (reply_[1] != 0) {
        return kYResultProxyAuthFailed;
    }
    if ((result = writeAll(request_)) < 0) return result;
    if ((result = readExactly(4)) < 0) return result;
    if (reply_[0] != 5) return kYResultProxyRefused;
    if (reply_[1] != 0) return refused(reply_[1]);
    if ((result = readBoundAddress(reply_[3])) < 0) return result;
    return greeting;
}

const char* YSocksProxyClient::replyCodeText(uint8_t code)
{
    switch (code) {
    case 1: return "general failure";
    case 2: return "connection not allowed by its rules";
    case 3: return "network unreachable";
    case 4: return "host unreachable";
    case 5: return "connection refused by the destination";
    case 6: return "time to live expired";
    case 7: return "command not supported";
    case 8: return "address type not supported";
    case 91: return "request rejected or failed";
    case 92: return "no identd answer from the client";
    case 93: return "the identd user did not match";
    default: return nullptr;
    }
}

YResult YSocksProxyClient::refused(uint8_t code)
{
    refusal_ = replyCodeText(code);
    return kYResultProxyRefused;
}

YSmartPtr<YString> YSocksProxyClient::refusalReason() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return refusal_ ? YString::stringWithUTF8String(refusal_) : nullptr;
}

YResult YSocksProxyClient::readBoundAddress(uint8_t addressType)
{
    YResult result;
    if (addressType == 1)
        result = readExactly(4);
    else if (addressType == 4)
        result = readExactly(16);
    else if (addressType == 3) {
        if ((result = readExactly(1)) < 0) return result;
        result = reply_[0] ? readExactly(reply_[0]) : kYResultOK;
    } else
        return kYResultProxyRefused;
    if (result < 0) return result;
    return readExactly(2);
}

YResult YSocksProxyClient::connectSocks4(const YHostEndpoint* destination)
{
    if (!destination || !destination->host()) return kYResultFail;
    YSmartPtr<YSocketAddressResolver> resolver = YSocketAddressResolver::resolver();
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (cancelled_) return kYResultCancelled;
        resolver_ = resolver;
    }
    YSmartPtr<YArray> addresses = resolver->resolveAndWait(destination->host());
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (cancelled_) return kYResultCancelled;
    }
    if (!addresses || addresses->count() == 0) return kYResultFail;
    for (uint64_t i = 0; i < addresses->count(); ++i) {
        YSocketAddress* address = YCastPtr<YSocketAddress>(addresses->objectAtIndex(i));
        if (!address || address->family() != kYSocketFamilyIPv4) continue;
        auto request = YMutableData::dataWithBytes("\x04\x01", 2);
        appendPort(request, destination->port());
        uint32_t ipv4 = address->ipv4Address();
        request->appendBytes(&ipv4, 4);
        request->appendByte(0);
        YResult result = writeAll(request);
        if (result < 0) return result;
        if ((result = readExactly(8)) < 0) return result;
        if (reply_[0] != 0) return kYResultProxyRefused;
        if (reply_[1] == 90) return kYResultOK;
        YLog(kYSocksProxyClientTag, this, kYLogLevelDebug, "socks4 answer %d", reply_[1]);
        refused(reply_[1]);
    }
    // Every address asked for was refused: the proxy's answer, as the run loop's handshake gives it.
    return refusal_ ? kYResultProxyRefused : kYResultFail;
}

// ---- the handshake on a run loop ----

YResult YSocksProxyClient::connectAsync(YRunLoop* runLoop, const YString* type, YInputStream* input,
                                        YOutputStream* output, const YHostEndpoint* destination,
                                        const YString* user, const YString* password, Completion* completion)
{
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (!runLoop || !completion || !input || !output || !YCastPtr<MOutputStreamAsyncWrite>(output))
            return kYResultFail;
        const bool socks4 = isType(type, "socks4");
        if (!socks4 && !isSocks5(type)) return kYResultFail;
        if (!destination || !destination->host()) return kYResultFail;
        if (!socks4 && prepareSocks5(destination, user, password) < 0) return kYResultFail;
        input_ = input;
        output_ = output;
        runLoop_ = runLoop;
        completion_ = completion;
        if (socks4) {
            request_ = YMutableData::dataWithBytes("\x04\x01", 2);
            appendPort(request_, destination->port());
        } else {
            state_ = kMethodReply;
        }
    }
    // Streams and the loop are called without this client's lock: their completions come back
    // holding their own locks and then take this one.
    if (isType(type, "socks4")) {
        int64_t lookup = runLoop->resolveHost(
            destination->host(), YMakeSelectorMethod(this, &YSocksProxyClient::onResolved), "YSocksProxy");
        std::lock_guard<YMutexInline> lock(mutex_);
        if (lookup < 0)
            completion_ = nullptr;
        else if (completion_)
            lookup_ = lookup;
        return lookup < 0 ? kYResultFail : kYResultOK;
    }
    YResult result = YCastPtr<MOutputStreamAsyncWrite>(output)->writeAsync(
        runLoop, greeting_->bytes(), greeting_->length(),
        YMakeSelectorMethod(this, &YSocksProxyClient::onWritten));
    if (result < 0) {
        std::lock_guard<YMutexInline> lock(mutex_);
        completion_ = nullptr;
    }
    return result < 0 ? result : kYResultOK;
}

// Under the lock: the next write, run by perform once the lock is released.
YResult YSocksProxyClient::writeAsync(const YMutableData* message)
{
    step_ =
        Step{Step::kWrite, YMutableData::dataWithBytes(message->bytes(), message->length()), 0, 0, nullptr};
    return kYResultOK;
}

// Under the lock: the next read, exactly that long.
void YSocksProxyClient::readAsync(uint64_t length)
{
    replyCount_ = length;
    step_ = Step{Step::kRead, nullptr, length, 0, nullptr};
}

// Without the lock: runs the step the last handler chose (a failed write chooses the report).
void YSocksProxyClient::perform()
{
    for (;;) {
        Step step;
        YSmartPtr<YRunLoop> loop;
        YSmartPtr<YInputStream> input;
        YSmartPtr<YOutputStream> output;
        {
            std::lock_guard<YMutexInline> lock(mutex_);
            step = std::move(step_);
            step_ = Step{};
            loop = runLoop_;
            input = input_;
            output = output_;
        }
        if (step.kind == Step::kFinish) {
            if (step.completion) step.completion->perform(step.result);
            return;
        }
        if (!loop) return;
        if (step.kind == Step::kRead) {
            input->readFullyAsync(loop, reply_, step.length,
                                  YMakeSelectorMethod(this, &YSocksProxyClient::onRead));
            return;
        }
        if (step.kind != Step::kWrite) return;
        YResult result = YCastPtr<MOutputStreamAsyncWrite>(output.get())
                             ->writeAsync(loop, step.bytes->bytes(), step.bytes->length(),
                                          YMakeSelectorMethod(this, &YSocksProxyClient::onWritten));
        if (result >= 0) return;
        std::lock_guard<YMutexInline> lock(mutex_);
        finish(result);
    }
}

void YSocksProxyClient::onWritten(YOutputStream*, YResult result)
{
    // A completion run from here may drop the last outside reference to this object.
    YSmartPtr<YSocksProxyClient> keep(this);
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        handleWritten(result);
    }
    perform();
}

void YSocksProxyClient::onRead(YResult result)
{
    // A completion run from here may drop the last outside reference to this object.
    YSmartPtr<YSocksProxyClient> keep(this);
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        handleRead(result);
    }
    perform();
}

void YSocksProxyClient::onMethodReply()
{
    if (reply_[0] != 5) {
        YLog(kYSocksProxyClientTag, this, kYLogLevelDebug, "wrong socks version reply");
        return finish(kYResultProxyRefused);
    }
    YResult result = kYResultOK;
    if (reply_[1] == 0xff) {
        YLog(kYSocksProxyClientTag, this, kYLogLevelDebug, "no valid auth");
        return finish(kYResultProxyNoAcceptableMethod);
    }
    if (reply_[1] == 2 && credentials_) {
        state_ = kAuthReply;
        result = writeAsync(credentials_);
    } else if (reply_[1] == 0) {
        state_ = kConnectReply;
        result = writeAsync(request_);
    } else {
        // Includes method 2 when no credentials were offered: nothing is sent.
        return finish(kYResultProxyAuthFailed);
    }
    if (result < 0) finish(result);
}

void YSocksProxyClient::onConnectReply()
{
    if (phase_ == kNameLength) {
        phase_ = kAddressAndPort;
        return readAsync(static_cast<uint64_t>(reply_[0]) + 2);
    }
    if (phase_ == kAddressAndPort) return finish(kYResultOK);
    if (reply_[0] != 5) {
        YLog(kYSocksProxyClientTag, this, kYLogLevelDebug, "wrong socks version reply");
        return finish(kYResultProxyRefused);
    }
    if (reply_[1] != 0) {
        YLog(kYSocksProxyClientTag, this, kYLogLevelDebug, "not request granted, error code %d", reply_[1]);
        return finish(refused(reply_[1]));
    }
    if (reply_[3] == 3) {
        phase_ = kNameLength;
        return readAsync(1);
    }
    if (reply_[3] != 1 && reply_[3] != 4) {
        YLog(kYSocksProxyClientTag, this, kYLogLevelDebug, "unknown address type %d", reply_[3]);
        return finish(kYResultProxyRefused);
    }
    phase_ = kAddressAndPort;
    readAsync(reply_[3] == 1 ? 6 : 18);
}

void YSocksProxyClient::onSocks4Reply()
{
    if (reply_[0] != 0) {
        YLog(kYSocksProxyClientTag, this, kYLogLevelDebug, "wrong socks version reply");
        return finish(kYResultProxyRefused);
    }
    if (reply_[1] == 90) return finish(kYResultOK);
    YLog(kYSocksProxyClientTag, this, kYLogLevelDebug, "not request granted, error code %d", reply_[1]);
    refused(reply_[1]);
    tryNextAddress();
}

void YSocksProxyClient::onResolved(int32_t, YString*, YArray* addresses)
{
    // A completion run from here may drop the last outside reference to this object.
    YSmartPtr<YSocksProxyClient> keep(this);
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        handleResolved(addresses);
    }
    perform();
}

void YSocksProxyClient::tryNextAddress()
{
    if (!addresses_ || addresses_->count() == 0) {
        YLog(kYSocksProxyClientTag, this, kYLogLevelDebug, "out of addresses");
        return finish(kYResultProxyRefused);
    }
    YSmartPtr<YSocketAddress> address = YCast<YSocketAddress>(addresses_->objectAtIndex(0));
    addresses_->removeObjectAtIndex(0);
    auto message = YMutableData::dataWithBytes(request_->bytes(), request_->length());
    uint32_t ipv4 = address->ipv4Address();
    message->appendBytes(&ipv4, 4);
    message->appendByte(0);
    state_ = kSocks4Reply;
    YResult result = writeAsync(message);
    if (result < 0) finish(result);
}

// Under the lock: the report, delivered by perform once the lock is released, exactly once.
void YSocksProxyClient::finish(YResult result)
{
    step_ = Step{Step::kFinish, nullptr, 0, result, std::move(completion_)};
    completion_ = nullptr;
}

void YSocksProxyClient::cancelAsync()
{
    YSmartPtr<YInputStream> input;
    YSmartPtr<YOutputStream> output;
    YSmartPtr<YRunLoop> loop;
    int64_t lookup = -1;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        completion_ = nullptr;
        step_ = Step{};
        cancelled_ = true;
        input = input_;
        output = output_;
        loop = std::move(runLoop_);
        runLoop_ = nullptr;
        lookup = lookup_;
        lookup_ = -1;
    }
    if (input) input->cancelAsyncRead();
    if (MOutputStreamAsyncWrite* writer = output ? YCastPtr<MOutputStreamAsyncWrite>(output.get()) : nullptr)
        writer->cancelAsyncWrite();
    if (loop && lookup >= 0) loop->cancelResolve(lookup);
}

YSmartPtr<YInputStream> YSocksProxyClient::inputStream() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return input_;
}

YSmartPtr<YOutputStream> YSocksProxyClient::outputStream() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return output_;
}

void YSocksProxyClient::cancel()
{
    YSmartPtr<YInputStream> input;
    YSmartPtr<YOutputStream> output;
    YSmartPtr<YSocketAddressResolver> resolver;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        cancelled_ = true;
        input = input_;
        output = output_;
        resolver = resolver_;
    }
    if (resolver) resolver->cancel();
    if (input) input->cancel();
    if (output) output->cancel();
}

void YSocksProxyClient::handleWritten(YResult result)
{
    if (!completion_) return;
    if (result < 0) return finish(result);
    phase_ = kReplyHead;
    static const uint64_t kReplyLength[] = {2, 2, 4, 8};
    readAsync(kReplyLength[state_]);
}

void YSocksProxyClient::handleRead(YResult result)
{
    if (!completion_) return;
    if (result < 0) return finish(result);
    switch (state_) {
    case kMethodReply:
        return onMethodReply();
    case kAuthReply:
        if (reply_[1] != 0) {
            YLog(kYSocksProxyClientTag, this, kYLogLevelDebug, "auth is failed");
            return finish(kYResultProxyAuthFailed);
        }
        state_ = kConnectReply;
        if ((result = writeAsync(request_)) < 0) finish(result);
        return;
    case kConnectReply:
        return onConnectReply();
    default:
        return onSocks4Reply();
    }
}

void YSocksProxyClient::handleResolved(YArray* addresses)
{
    lookup_ = -1;
    if (cancelled_) return finish(kYResultCancelled);
    if (!completion_) return;
    if (!addresses || addresses->count() == 0) {
        YLog(kYSocksProxyClientTag, this, kYLogLevelDebug, "resolver fail");
        return finish(kYResultProxyRefused);
    }
    addresses_ = YMutableArray::array();
    for (uint64_t i = 0; i < addresses->count(); ++i) {
        YSocketAddress* address = YCastPtr<YSocketAddress>(addresses->objectAtIndex(i));
        if (address && address->family() == kYSocketFamilyIPv4) addresses_->addObject(address);
    }
    tryNextAddress();
}
