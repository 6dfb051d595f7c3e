/*
 * Opens the way through an HTTP proxy on streams handed in by the caller, either blocking or on a
 * run loop. The blocking form writes the request, waits for the reply and checks its status in one
 * call. The asynchronous form takes the same steps as a chain: the end of the write starts the
 * read, and the reply ends the handshake. Both keep their state in the same fields under mutex_
 * and drop that lock before they call a stream, the reader or a completion. Whoever takes
 * completion_ out of its field makes the report, so a cancel leaves nothing for a late callback to
 * deliver.
 */
#include "ZoduDideruz/ProxyClients/YHTTPProxyClient.h"

#include "RizuDuvadudova/MOutputStreamAsyncWrite.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"

#include <mutex>

const YClassName YHTTPProxyClient::kClassName = "YHTTPProxyClient";

namespace {

const char* const kYHTTPProxyClientTag = "YHTTPProxyClient";

// A null type matches no name, so a proxy without a type is turned down by canHandleProxy() and by
// both connect forms.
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
    // Registered under the base class's name, because that is the name
    // YProxyClient::proxyClientForProxy() enumerates.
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
    // The host goes through a URL instead of being pasted into the request text: an IPv6 host
    // comes out in brackets, and one with a line break yields no request instead of an extra
    // header line. Host dest.test with port 8443 gives "CONNECT dest.test:8443 HTTP/1.1".
    YSmartPtr<YURL> url = YURL::URLWithComponents(YString::stringWithUTF8String("http"), destination->host(),
                                                  YNumber::numberWithLongLong(destination->port()), nullptr,
                                                  nullptr, nullptr, nullptr);
    if (!url) return nullptr;
    YSmartPtr<YHTTPRequest> request =
        YHTTPRequest::requestWithURL(url, YString::stringWithUTF8String("CONNECT"));
    return request->httpMessage(false);
}

// The caller holds mutex_. Clearing the flag matters when the object is used again: reader_ may
// still be the reader of an earlier handshake, and inputStream() would hand it out for the new
// connection.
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
    // Stored before the type is looked at, since a plain "http" connection also gets its streams
    // back through inputStream() and outputStream().
    keepStreams(input, output);
    if (isType(type, "http")) return kYResultOK;
    if (!isType(type, "https") || !input || !output) return kYResultFail;
    YSmartPtr<YData> request = connectRequestBytes(destination);
    if (!request) return kYResultFail;
    auto reader = YMake<YHTTPMessageInputStream>(input, false);
    reader_ = reader;
    // The write and the read below can block for long, and cancel() needs this lock to reach the
    // streams from another thread.
    lock.unlock();
    YResult result = output->write(request->bytes(), request->length());
    if (result < 0) return result;
    result = reader->readMessageAndWait();
    if (result < 0) return result;
    YSmartPtr<YHTTPResponse> response = reader->response();
    // Only 200 opens the tunnel. A 407 or a 502 ends here, and so would a 204; the flag then stays
    // false and inputStream() keeps giving the raw stream.
    if (!response || response->statusCode() != 200) return kYResultProxyRefused;
    lock.lock();
    readThroughReader_ = true;
    return result;
}

// A negative return means the completion is not kept and will not be performed for this call. The
// checks come before any field is changed, so a refused call leaves the stored state as it was.
YResult YHTTPProxyClient::connectAsync(YRunLoop* runLoop, const YString* type, YInputStream* input,
                                       YOutputStream* output, const YHostEndpoint* destination,
                                       const YString*, const YString*, Completion* completion)
{
    if (!runLoop || !completion) return kYResultFail;
    const bool plain = isType(type, "http");
    if (!plain && !isType(type, "https")) return kYResultFail;
    // Needed for "https" only: the request goes out through the stream's asynchronous write, so an
    // output stream without that interface is refused below.
    MOutputStreamAsyncWrite* writer = output ? YCastPtr<MOutputStreamAsyncWrite>(output) : nullptr;
    YSmartPtr<YData> request = plain ? nullptr : connectRequestBytes(destination);
    if (!plain && (!writer || !input || !request)) return kYResultFail;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        keepStreams(input, output);
        runLoop_ = runLoop;
        // Must be in place before the write starts, because onRequestWritten() takes an empty
        // completion_ for a cancelled handshake and stops.
        completion_ = completion;
    }
    // Reported from the loop, never from inside this call.
    if (plain) {
        runLoop->performSelector(YMakeSelector(this, &YHTTPProxyClient::finishLater, kYResultOK), false);
        return kYResultOK;
    }
    // The stream is called without this client's lock: its completion comes back holding the
    // stream's lock and then takes this one.
    YResult result = writer->writeAsync(runLoop, request->bytes(), request->length(),
                                        YMakeSelectorMethod(this, &YHTTPProxyClient::onRequestWritten));
    if (result < 0) {
        std::lock_guard<YMutexInline> lock(mutex_);
        completion_ = nullptr;
    }
    return result < 0 ? result : kYResultOK;
}

void YHTTPProxyClient::onRequestWritten(YOutputStream*, YResult result)
{
    // A completion run from here may drop the last outside reference to this object.
    YSmartPtr<YHTTPProxyClient> keep(this);
    YSmartPtr<YHTTPMessageInputStream> reader;
    YSmartPtr<YRunLoop> loop;
    YSmartPtr<Completion> failed;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        // Cancelled while the request was being written: no read is started.
        if (!completion_) return;
        if (result < 0) {
            failed = takeCompletion();
        } else {
            reader_ = YMake<YHTTPMessageInputStream>(input_, false);
            reader = reader_;
            loop = runLoop_;
        }
    }
    if (failed) return deliver(failed, result);
    // The listener goes on before the read starts, so that the reply cannot come in with nobody to
    // hear it.
    reader->addListener(YMakeSelectorMethod(this, &YHTTPProxyClient::onReply));
    reader->readMessage(loop);
}

void YHTTPProxyClient::onReply(YHTTPMessageInputStream* reader, YResult result)
{
    // A completion run from here may drop the last outside reference to this object.
    YSmartPtr<YHTTPProxyClient> keep(this);
    YSmartPtr<Completion> completion;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        completion = takeCompletion();
    }
    // cancelAsync() was faster, or the report has already been made.
    if (!completion) return;
    // The reader lives on in reader_ and may become the caller's input stream, so its tie to this
    // client is cut once the reply is in.
    reader->removeAllListeners();
    if (result < 0) return deliver(completion, result);
    YSmartPtr<YHTTPResponse> response = reader->response();
    // The description hides cookie and credential values.
    if (response) YLogObject(kYHTTPProxyClientTag, this, kYLogLevelDebug, response);
    if (!response || response->statusCode() != 200) return deliver(completion, kYResultProxyRefused);
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        // Set before the completion runs: a caller that asks for inputStream() from inside it must
        // already get the reader, or the bytes read along with the head would be missed.
        readThroughReader_ = true;
    }
    deliver(completion, result);
}

// End of the plain "http" case. After a cancel the completion taken here is null, and deliver()
// then does nothing.
void YHTTPProxyClient::finishLater(YResult result)
{
    YSmartPtr<YHTTPProxyClient> keep(this);
    YSmartPtr<Completion> completion;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        completion = takeCompletion();
    }
    deliver(completion, result);
}

// The caller holds mutex_. Emptying the field while taking the value gives at most one report per
// handshake: a second caller gets null.
YSmartPtr<YHTTPProxyClient::Completion> YHTTPProxyClient::takeCompletion()
{
    YSmartPtr<Completion> completion = std::move(completion_);
    completion_ = nullptr;
    return completion;
}

// Without the lock: the handshake's one report.
void YHTTPProxyClient::deliver(Completion* completion, YResult result)
{
    if (completion) completion->perform(result);
}

void YHTTPProxyClient::cancelAsync()
{
    YSmartPtr<YHTTPMessageInputStream> reader;
    YSmartPtr<YOutputStream> output;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        // Cleared first, so a callback that is already on its way finds nothing to report. The
        // reader and the writer are then stopped outside the lock, as their callbacks take it too.
        completion_ = nullptr;
        reader = reader_;
        output = output_;
    }
    if (reader) {
        reader->removeAllListeners();
        reader->cancelReadMessage();
    }
    if (MOutputStreamAsyncWrite* writer = output ? YCastPtr<MOutputStreamAsyncWrite>(output.get()) : nullptr)
        writer->cancelAsyncWrite();
}

// Until a CONNECT has succeeded this is the raw stream, also after a failed handshake.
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

// The local references keep both streams alive while they are cancelled without the lock. Unlike
// cancelAsync(), this leaves completion_ in place.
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
