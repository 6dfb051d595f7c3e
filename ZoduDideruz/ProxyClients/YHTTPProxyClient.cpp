#include "ZoduDideruz/ProxyClients/YHTTPProxyClient.h"

#include "RizuDuvadudova/MOutputStreamAsyncWrite.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"

#include <mutex>

const YClassName YHTTPProxyClient::kClassName = "YHTTPProxyClient";

namespace {

const char* const kTag = "YHTTPProxyClient";

bool isType(const YString* type, const char* name)
{
    return type && type->compareCString(name, kYStringEncodingUTF8) == 0;
}

} // namespace

YObject* YHTTPProxyClient::create()
{
    return new YHTTPProxyClient;
}

void YHTTPProxyClient::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YProxyClient::kClassName,
                                                           &YHTTPProxyClient::create, 1);
}

void* YHTTPProxyClient::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YProxyClient::cast(name);
}

bool YHTTPProxyClient::canHandleProxy(const YProxyInfo* proxy) const
{
    return proxy && (isType(proxy->type(), "http") || isType(proxy->type(), "https"));
}

YSmartPtr<YData> YHTTPProxyClient::connectRequestBytes(const YHostEndpoint* destination)
{
    if (!destination || !destination->host()) return nullptr;
    YSmartPtr<YURL> url = YURL::URLWithComponents(YString::stringWithUTF8String("http"), destination->host(),
                                                  YNumber::numberWithLongLong(destination->port()), nullptr,
                                                  nullptr, nullptr, nullptr);
    if (!url) return nullptr;
    YSmartPtr<YHTTPRequest> request =
        YHTTPRequest::requestWithURL(url, YString::stringWithUTF8String("CONNECT"));
    return request->httpMessage(false);
}

void YHTTPProxyClient::keepStreams(YInputStream* input, YOutputStream* output)
{
    input_ = input;
    output_ = output;
    readThroughReader_ = false;
}

YResult YHTTPProxyClient::connect(const YString* type, YInputStream* input, YOutputStream* output,
                                  const YHostEndpoint* destination, const YString*, const YString*)
{
    std::unique_lock<YMutexInline> lock(mutex_);
    keepStreams(input, output);
    if (isType(type, "http")) return kYResultOK;
    if (!isType(type, "https") || !input || !output) return kYResultFail;
    YSmartPtr<YData> request = connectRequestBytes(destination);
    if (!request) return kYResultFail;
    auto reader = YMake<YHTTPMessageInputStream>(input, false);
    reader_ = reader;
    lock.unlock();
    YResult result = output->write(request->bytes(), request->length());
    if (result < 0) return result;
    result = reader->readMessageAndWait();
    if (result < 0) return result;
    YSmartPtr<YHTTPResponse> response = reader->response();
    if (!response || response->statusCode() != 200) return kYResultProxyRefused;
    lock.lock();
    readThroughReader_ = true;
    return result;
}

YResult YHTTPProxyClient::connectAsync(YRunLoop* runLoop, const YString* type, YInputStream* input,
                                       YOutputStream* output, const YHostEndpoint* destination,
                                       const YString*, const YString*, Completion* completion)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!runLoop || !completion) return kYResultFail;
    const bool plain = isType(type, "http");
    if (!plain && !isType(type, "https")) return kYResultFail;
    keepStreams(input, output);
    runLoop_ = runLoop;
    if (plain) {
        completion_ = completion;
        // Reported from the loop, never from inside this call.
        runLoop->performSelector(YMakeSelector(this, &YHTTPProxyClient::finishLater, kYResultOK), false);
        return kYResultOK;
    }
    MOutputStreamAsyncWrite* writer = output ? YCastPtr<MOutputStreamAsyncWrite>(output) : nullptr;
    YSmartPtr<YData> request = connectRequestBytes(destination);
    if (!writer || !input || !request) return kYResultFail;
    completion_ = completion;
    YResult result = writer->writeAsync(runLoop, request->bytes(), request->length(),
                                        YMakeSelectorMethod(this, &YHTTPProxyClient::onRequestWritten));
    if (result < 0) completion_ = nullptr;
    return result < 0 ? result : kYResultOK;
}

void YHTTPProxyClient::onRequestWritten(YOutputStream*, YResult result)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!completion_) return;
    if (result < 0) return finish(result);
    reader_ = YMake<YHTTPMessageInputStream>(input_, false);
    reader_->addListener(YMakeSelectorMethod(this, &YHTTPProxyClient::onReply));
    reader_->readMessage(runLoop_);
}

void YHTTPProxyClient::onReply(YHTTPMessageInputStream* reader, YResult result)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!completion_) return;
    reader->removeAllListeners();
    if (result < 0) return finish(result);
    YSmartPtr<YHTTPResponse> response = reader->response();
    // The description hides cookie and credential values.
    if (response) YLogObject(kTag, this, kYLogLevelDebug, response);
    if (!response || response->statusCode() != 200) return finish(kYResultProxyRefused);
    readThroughReader_ = true;
    finish(result);
}

void YHTTPProxyClient::finishLater(YResult result)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    finish(result);
}

void YHTTPProxyClient::finish(YResult result)
{
    YSmartPtr<Completion> completion = std::move(completion_);
    if (completion) completion->perform(result);
}

void YHTTPProxyClient::cancelAsync()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    completion_ = nullptr;
    if (reader_) {
        reader_->removeAllListeners();
        reader_->cancelReadMessage();
    }
    if (MOutputStreamAsyncWrite* writer =
            output_ ? YCastPtr<MOutputStreamAsyncWrite>(output_.get()) : nullptr)
        writer->cancelAsyncWrite();
}

YSmartPtr<YInputStream> YHTTPProxyClient::inputStream() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (readThroughReader_ && reader_) return reader_;
    return input_;
}

YSmartPtr<YOutputStream> YHTTPProxyClient::outputStream() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return output_;
}

void YHTTPProxyClient::cancel()
{
    YSmartPtr<YInputStream> input;
    YSmartPtr<YOutputStream> output;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        input = input_;
        output = output_;
    }
    if (input) input->cancel();
    if (output) output->cancel();
}
