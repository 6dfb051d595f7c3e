#include "ZoduDideruz/WebSocket/YWebSocketClientGeneric.h"

#include "ZoduDideruz/Digest/YBase64.h"
#include "ZoduDideruz/Digest/YSHA.h"
#include "ZoduDideruz/HTTPProto/YMutableHTTPRequest.h"
#include "ZoduDideruz/SSLStream/YSSLStream.h"
#include "ZoduDideruz/Sockets/YHostEndpoint.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YRandom.h"

#include <cstring>
#include <mutex>

const YClassName YWebSocketClientGeneric::kClassName = "YWebSocketClientGeneric";

namespace {

const char* const kYWebSocketClientGenericTag = "YWebSocketClientGeneric";
const char* const kWebSocketAcceptGUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
// RFC 6455, section 4.1: the key is 16 random bytes in Base64.
constexpr size_t kWebSocketKeyLength = 16;

YSmartPtr<YString> webSocketClientText(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

// Whether the header has the field (in any case) and its value, lower-cased, is exactly `wanted`.
bool webSocketClientFieldIs(const YHTTPHeader* header, const char* name, const char* wanted, bool* present)
{
    YSmartPtr<YString> value = header ? header->valueForKey(webSocketClientText(name)) : nullptr;
    *present = value != nullptr;
    if (!value) return false;
    YSmartPtr<YString> lower = value->lowercaseString();
    const char* text = lower ? lower->UTF8String() : nullptr;
    return text && std::strcmp(text, wanted) == 0;
}

// The URL as requested: an empty path asks for "/".
YSmartPtr<YURL> webSocketClientRequestURL(const YURL* url)
{
    YSmartPtr<YString> path = url->path();
    if (path && path->length() > 0) return const_cast<YURL*>(url);
    return YURL::URLWithComponents(url->scheme(), url->host(), url->port(), webSocketClientText("/"),
                                   url->query(), url->user(), url->password());
}

// Lets a mutex go for a blocking call and takes it back afterwards.
class WebSocketClientUnlock {
public:
    explicit WebSocketClientUnlock(std::unique_lock<YMutexInline>& lock) : lock_(lock) { lock_.unlock(); }
    ~WebSocketClientUnlock() { lock_.lock(); }
    WebSocketClientUnlock(const WebSocketClientUnlock&) = delete;
    WebSocketClientUnlock& operator=(const WebSocketClientUnlock&) = delete;

private:
    std::unique_lock<YMutexInline>& lock_;
};

} // namespace

void YWebSocketClientGeneric::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YWebSocketClient::kClassName,
                                                           &YWebSocketClientGeneric::make, 1);
}

YObject* YWebSocketClientGeneric::make()
{
    return new YWebSocketClientGeneric;
}

void* YWebSocketClientGeneric::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YWebSocketClient::cast(name);
}

YSmartPtr<YString> YWebSocketClientGeneric::acceptValueForKey(const YString* key)
{
    if (!key) return nullptr;
    YSmartPtr<YString> joined = YString::stringWithFormat("%s%s", key->UTF8String(), kWebSocketAcceptGUID);
    const char* bytes = joined->UTF8String();
    YSmartPtr<YData> digest = YSHA::sha1OfData(YData::dataWithBytes(bytes, std::strlen(bytes)));
    return digest ? YSmartPtr<YString>(YBase64::encode(digest)) : nullptr;
}

// ---- settings and results ----

void YWebSocketClientGeneric::setProxy(YProxyInfo* proxy)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    proxy_ = proxy;
}

void YWebSocketClientGeneric::setHeaders(const YDictionary* headers)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    headers_ = const_cast<YDictionary*>(headers);
}

void YWebSocketClientGeneric::setTLSOptions(uint32_t options)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    tlsOptions_ = options;
}

YSmartPtr<YURL> YWebSocketClientGeneric::url() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return url_;
}

YSmartPtr<YWebSocketInputStream> YWebSocketClientGeneric::inputStream() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return webSocketInput_;
}

YSmartPtr<YWebSocketOutputStream> YWebSocketClientGeneric::outputStream() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return webSocketOutput_;
}

// ---- the handshake ----

YResult YWebSocketClientGeneric::prepare(const YURL* url)
{
    url_ = const_cast<YURL*>(url);
    webSocketInput_ = nullptr;
    webSocketOutput_ = nullptr;
    reader_ = nullptr;
    input_ = nullptr;
    output_ = nullptr;
    asyncOutput_ = nullptr;
    cancelled_ = false;
    if (!url || !url->host() || !url->port()) return kYResultFail;
    YSmartPtr<YString> scheme = url->scheme() ? url->scheme()->lowercaseString() : nullptr;
    secure_ = scheme && scheme->isEqualToString(webSocketClientText("wss"));
    uint8_t random[kWebSocketKeyLength];
    if (YRandom::fillRandomBytes(random, sizeof random) != 0) return kYResultFail;
    key_ = YBase64::encode(YData::dataWithBytes(random, sizeof random));
    connector_ = YSocketConnector::connector();
    connector_->setProxySettings(proxy_);
    return kYResultOK;
}

// Without the client's lock: the TLS stream takes its own and the connection streams' locks.
YResult YWebSocketClientGeneric::openStreams(YSocketConnector* connector, bool secure, const YString* host,
                                             uint32_t tlsOptions, const char* tlsFailure, Streams* streams) const
{
    YSmartPtr<YInputStream> input = connector->inputStream();
    YSmartPtr<YOutputStream> output = connector->outputStream();
    if (!input || !output) return kYResultFail;
    if (secure) {
        YSmartPtr<YSSLStream> tls = YSSLStream::create();
        if (!tls) return kYResultFail;
        YResult result = tls->openClient(input, output, host, tlsOptions);
        if (result < 0) {
            if (tlsFailure) YLog(kYWebSocketClientGenericTag, this, kYLogLevelDebug, "%s", tlsFailure);
            return result;
        }
        input = tls->inputStream();
        output = tls->outputStream();
        if (!input || !output) return kYResultFail;
    }
    streams->input = input;
    streams->output = output;
    return kYResultOK;
}

void YWebSocketClientGeneric::keepStreams(const Streams& streams)
{
    input_ = streams.input;
    output_ = streams.output;
    asyncOutput_ = YCastPtr<MOutputStreamAsyncWrite>(output_.get());
}

YSmartPtr<YData> YWebSocketClientGeneric::requestBytes() const
{
    YSmartPtr<YMutableHTTPRequest> request = YMutableHTTPRequest::requestWithURL(webSocketClientRequestURL(url_));
    YSmartPtr<YHTTPHeader> header = request->header();
    header->setValueForKey("Upgrade", webSocketClientText("websocket"));
    header->setValueForKey("Sec-WebSocket-Key", key_);
    header->setValueForKey("Sec-WebSocket-Version", webSocketClientText("13"));
    header->setValueForKey("Connection", webSocketClientText("Upgrade"));
    if (headers_) {
        YSmartPtr<YMutableArray> names = headers_->allKeys();
        for (uint64_t i = 0; i < names->count(); ++i) {
            YString* name = YCastPtr<YString>(names->objectAtIndex(i));
            YSmartPtr<YObject> value = headers_->objectForKey(name);
            YString* text = value ? YCastPtr<YString>(value.get()) : nullptr;
            if (name && text) header->setValueForKey(name, text);
        }
    }
    return request->httpMessage(false);
}

YResult YWebSocketClientGeneric::checkResponse(const YHTTPResponse* response) const
{
    if (!response || response->statusCode() != 101) return kYResultFail;
    YSmartPtr<YHTTPHeader> header = response->headers();
    bool present = false;
    const bool connection = webSocketClientFieldIs(header, "connection", "upgrade", &present);
    const bool upgrade = webSocketClientFieldIs(header, "upgrade", "websocket", &present);
    YSmartPtr<YString> accept = header ? header->valueForKey(webSocketClientText("sec-websocket-accept")) : nullptr;
    if (!connection || !upgrade || !accept) {
        YLog(kYWebSocketClientGenericTag, this, kYLogLevelDebug, "web socket response fail");
        return kYResultFail;
    }
    YSmartPtr<YMutableData> got = YBase64::decode(accept);
    YSmartPtr<YMutableData> wanted = YBase64::decode(acceptValueForKey(key_));
    if (!got || !wanted || !got->isEqual(wanted)) {
        YLog(kYWebSocketClientGenericTag, this, kYLogLevelDebug, "accept key fail");
        return kYResultFail;
    }
    return kYResultOK;
}

void YWebSocketClientGeneric::acceptStreams(YInputStream* input)
{
    webSocketOutput_ = YMake<YWebSocketOutputStream>(output_, true);
    webSocketInput_ = YMake<YWebSocketInputStream>(input, webSocketOutput_);
}

// ---- blocking ----

YResult YWebSocketClientGeneric::connect(const YURL* url, double timeout)
{
    std::unique_lock<YMutexInline> lock(mutex_);
    YResult result = prepare(url);
    if (result < 0) return result;
    timeout_ = timeout;
    YSmartPtr<YSocketConnector> connector = connector_;
    YSmartPtr<YHostEndpoint> endpoint = YHostEndpoint::endpointWithHost(url->host(), url->port()->intValue());
    {
        WebSocketClientUnlock unlocked(lock);
        result = connector->connect(endpoint, nullptr, timeout);
    }
    if (cancelled_) return kYResultCancelled;
    if (result < 0) return result;
    Streams streams;
    {
        const bool secure = secure_;
        const uint32_t options = tlsOptions_;
        WebSocketClientUnlock unlocked(lock);
        result = openStreams(connector, secure, url->host(), options, nullptr, &streams);
    }
    if (cancelled_) return kYResultCancelled;
    if (result < 0) return result;
    keepStreams(streams);
    YSmartPtr<YInputStream> input = input_;
    YSmartPtr<YOutputStream> output = output_;
    input->setTimeout(timeout);
    output->setTimeout(timeout);
    YSmartPtr<YData> request = requestBytes();
    if (!request) return kYResultFail;
    YSmartPtr<YHTTPMessageInputStream> reader = YMake<YHTTPMessageInputStream>(input, false);
    reader_ = reader;
    {
        // The TLS handshake, when there is one, runs with this first write.
        WebSocketClientUnlock unlocked(lock);
        result = output->write(request->bytes(), request->length());
    }
    if (cancelled_) return kYResultCancelled;
    if (result < 0) return result;
    {
        WebSocketClientUnlock unlocked(lock);
        result = reader->readMessageAndWait();
    }
    if (cancelled_) return kYResultCancelled;
    if (result < 0) return result;
    YSmartPtr<YHTTPResponse> response = reader->response();
    if (checkResponse(response) < 0) {
        YLog(kYWebSocketClientGenericTag, this, kYLogLevelDebug, "Check response failed");
        if (response) YLog(kYWebSocketClientGenericTag, this, kYLogLevelDebug, "%s", response->description()->UTF8String());
        return kYResultFail;
    }
    acceptStreams(reader);
    return kYResultOK;
}

void YWebSocketClientGeneric::cancel()
{
    YSmartPtr<YSocketConnector> connector;
    YSmartPtr<YHTTPMessageInputStream> reader;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (webSocketInput_) return; // connected: nothing in progress
        cancelled_ = true;
        connector = connector_;
        reader = reader_;
    }
    // Without the lock: each ends a wait that the connecting thread is in.
    if (connector) connector->cancel();
    if (reader) reader->cancel();
}

// ---- on a run loop ----

YResult YWebSocketClientGeneric::connectAsync(YRunLoop* runLoop, const YURL* url, Completion* completion)
{
    YSmartPtr<YSocketConnector> connector;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        YResult result = prepare(url);
        if (result < 0 || !runLoop) return kYResultFail;
        completion_ = completion;
        runLoop_ = runLoop;
        connector = connector_;
    }
    YResult result = connector->connectAsync(runLoop, url->host(), url->port()->intValue(),
                                             YMakeSelectorMethod(this, &YWebSocketClientGeneric::onConnected), nullptr);
    if (result < 0) {
        std::lock_guard<YMutexInline> lock(mutex_);
        completion_ = nullptr;
    }
    return result;
}

// The connector may report while it holds the lock of a stream of its own (a proxy's reply read
// on the loop); the TLS stream takes its locks the other way round, so the handshake goes on from
// a call of its own on the loop.
void YWebSocketClientGeneric::onConnected(YSocketConnector* connector, YResult result)
{
    YSmartPtr<YWebSocketClientGeneric> keep(this);
    YSmartPtr<YRunLoop> loop;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (!completion_ || connector != connector_.get()) return;
        if (result >= 0) loop = runLoop_;
    }
    if (result < 0) {
        YLog(kYWebSocketClientGenericTag, this, kYLogLevelDebug, "TCP connect failed");
        return finish(result);
    }
    loop->performSelector(YMakeSelector(this, &YWebSocketClientGeneric::writeRequest), false);
}

void YWebSocketClientGeneric::writeRequest()
{
    YSmartPtr<YWebSocketClientGeneric> keep(this);
    YSmartPtr<YSocketConnector> connector;
    YSmartPtr<YURL> url;
    bool secure = false;
    uint32_t options = 0;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (!completion_) return;
        connector = connector_;
        url = url_;
        secure = secure_;
        options = tlsOptions_;
    }
    Streams streams;
    YResult failure = openStreams(connector, secure, url->host(), options, "SSL stream init fail", &streams);
    YSmartPtr<YData> request;
    MOutputStreamAsyncWrite* output = nullptr;
    YSmartPtr<YRunLoop> loop;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (!completion_) return;
        if (failure >= 0) {
            keepStreams(streams);
            request = requestBytes();
            if (!asyncOutput_) {
                YLog(kYWebSocketClientGenericTag, this, kYLogLevelDebug, "async write is required");
                failure = kYResultFail;
            } else if (!request) {
                failure = kYResultFail;
            }
            output = asyncOutput_;
            loop = runLoop_;
        }
    }
    if (failure < 0) return finish(failure);
    // The output stream stays held by this client, so the interface pointer stays good.
    failure = output->writeAsync(loop, request->bytes(), request->length(),
                                 YMakeSelectorMethod(this, &YWebSocketClientGeneric::onRequestWritten));
    if (failure < 0) onRequestWritten(nullptr, failure);
}

void YWebSocketClientGeneric::onRequestWritten(YOutputStream*, YResult result)
{
    YSmartPtr<YWebSocketClientGeneric> keep(this);
    YSmartPtr<YHTTPMessageInputStream> reader;
    YSmartPtr<YRunLoop> loop;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (!completion_) return;
        if (result >= 0) {
            reader = YMake<YHTTPMessageInputStream>(input_, false);
            reader_ = reader;
            loop = runLoop_;
        } else {
            YLog(kYWebSocketClientGenericTag, this, kYLogLevelDebug, "Write request failed");
        }
    }
    if (!reader) return finish(result);
    reader->addListener(YMakeSelectorMethod(this, &YWebSocketClientGeneric::onReply));
    reader->readMessage(loop);
}

void YWebSocketClientGeneric::onReply(YHTTPMessageInputStream* reader, YResult result)
{
    YSmartPtr<YWebSocketClientGeneric> keep(this);
    YResult outcome = result;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (!completion_ || reader != reader_.get()) return;
        if (result < 0) {
            YLog(kYWebSocketClientGenericTag, this, kYLogLevelDebug, "Read response failed");
        } else {
            YSmartPtr<YHTTPResponse> response = reader->response();
            outcome = checkResponse(response);
            if (outcome < 0) {
                YLog(kYWebSocketClientGenericTag, this, kYLogLevelDebug, "check response failed");
                if (response)
                    YLog(kYWebSocketClientGenericTag, this, kYLogLevelDebug, "%s", response->description()->UTF8String());
            } else {
                acceptStreams(reader);
            }
        }
    }
    reader->removeAllListeners();
    // The reply reader reports holding the lock of the stream beneath it; the completion, which
    // may read at once, comes from a call of its own on the loop.
    YSmartPtr<YRunLoop> loop;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        loop = runLoop_;
    }
    if (loop) loop->performSelector(YMakeSelector(this, &YWebSocketClientGeneric::finish, outcome), false);
}

void YWebSocketClientGeneric::finish(YResult result)
{
    YSmartPtr<Completion> completion;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        completion = std::move(completion_);
    }
    if (completion) completion->perform(this, result);
}

void YWebSocketClientGeneric::cancelAsync()
{
    YSmartPtr<YSocketConnector> connector;
    YSmartPtr<YInputStream> input;
    YSmartPtr<YHTTPMessageInputStream> reader;
    YSmartPtr<YOutputStream> output;
    MOutputStreamAsyncWrite* asyncOutput = nullptr;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        completion_ = nullptr;
        connector = connector_;
        input = input_;
        reader = reader_;
        output = output_;
        asyncOutput = asyncOutput_;
    }
    if (connector) connector->cancelConnectAsync();
    if (input) input->cancelAsyncRead();
    if (reader) reader->cancelReadMessage();
    if (asyncOutput) asyncOutput->cancelAsyncWrite();
}
