#include "Engine/Hub/HVHyperProto.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"
#include "ZoduDideruz/Sockets/MStreamSocketInfo.h"

const YClassName HVHyperProto::kClassName = "HVHyperProto";

namespace {
constexpr const char* kHVHyperProtoTag = "HVHyperProto";
constexpr const char* kHVHyperProtoStreamName = "HVHyperProto stream";
}

HVHyperProto::HVHyperProto(YRunLoop* runLoop, const YArray* tunnels, const YDictionary* clientInfo,
                           YProxySettings* proxy)
    : runLoop_(runLoop), tunnels_(const_cast<YArray*>(tunnels)),
      clientInfo_(clientInfo ? YMutableDictionary::dictionaryWithDictionary(clientInfo)
                             : YMutableDictionary::dictionary()),
      proxySettings_(proxy)
{
    writeHandler_ = YMakeSelectorMethod(this, &HVHyperProto::onWrite);
    readHandler_ = YMakeSelectorMethod(this, &HVHyperProto::onRead);
}

HVHyperProto::~HVHyperProto()
{
    // The completions name this object without holding it: nothing may reach it any more.
    cancelPending();
    for (const Candidate& candidate : candidates_) closeCandidate(candidate);
    stopFailTimer();
    YLog(kHVHyperProtoTag, this, kYLogLevelDebug, "~HVHyperProto");
}

void* HVHyperProto::cast(YClassName name) const
{
    return name == kClassName ? self() : YObject::cast(name);
}

template <class Function> void HVHyperProto::forEachEntry(Function function) const
{
    for (uint64_t i = 0; tunnels_ && i < tunnels_->count(); ++i) {
        YDictionary* tunnel = YCastPtr<YDictionary>(tunnels_->objectAtIndex(i));
        YSmartPtr<YArray> entries = tunnel ? YCast<YArray>(tunnel->objectForKey(YStr("entries")).get()) : nullptr;
        for (uint64_t j = 0; entries && j < entries->count(); ++j) {
            YSmartPtr<YString> text = entries->stringAtIndex(j);
            YSmartPtr<YURL> url = text ? YURL::URLWithString(text) : nullptr;
            if (url && url->scheme()) function(url.get());
        }
    }
}

YSmartPtr<YProxyInfo> HVHyperProto::proxyForURL(const YURL* url) const
{
    if (!proxySettings_) return nullptr;
    YSmartPtr<YProxyInfo> proxy = proxySettings_->proxyForScheme(url->scheme());
    if (proxy) YLog(kHVHyperProtoTag, this, kYLogLevelDebug, "Using proxy for url %Y", url);
    return proxy;
}

int32_t HVHyperProto::connect(bool allowWebSocket)
{
    forEachEntry([&](const YURL* url) {
        YSmartPtr<YString> scheme = url->scheme();
        const bool tcp = scheme->isEqualToString(YStr("tcp"));
        const bool webSocket = scheme->isEqualToString(YStr("ws")) || scheme->isEqualToString(YStr("wss"));
        if (!tcp && !(webSocket && allowWebSocket)) return;
        YSmartPtr<YProxyInfo> proxy = proxyForURL(url);
        if (tcp) startTCP(url, proxy);
        else startWebSocket(url, proxy);
    });
    if (pendingConnectors_->count() == 0 && pendingWebSockets_->count() == 0) return -1;
    YSmartPtr<YRunLoop::TimerDelegate> timer = YMakeSelectorMethod(this, &HVHyperProto::onFailTimer);
    failTimer_ = runLoop_->addTimer(timer, false, "HVHyperProto fail timer", kFailInterval);
    return 0;
}

void HVHyperProto::startTCP(const YURL* url, YProxyInfo* proxy)
{
    YSmartPtr<YSocketConnector> connector = YSocketConnector::connector();
    connector->setProxySettings(proxy);
    YLog(kHVHyperProtoTag, this, kYLogLevelDebug, "connecting to %Y", url->absoluteString().get());
    const int32_t port = url->port() ? url->port()->intValue() : 0;
    YResult result = url->host() ? connector->connectAsync(runLoop_, url->host(), port,
                                                           YMakeSelectorMethod(this, &HVHyperProto::onTCPConnect),
                                                           nullptr)
                                 : kYResultInvalidArguments;
    if (result < 0) {
        YLog(kHVHyperProtoTag, this, kYLogLevelDebug, "bad connect %d", result);
        return;
    }
    pendingConnectors_->addObject(connector);
}

void HVHyperProto::startWebSocket(const YURL* url, YProxyInfo* proxy)
{
    YLog(kHVHyperProtoTag, this, kYLogLevelDebug, "wsurl %Y", url->absoluteString().get());
    YSmartPtr<YWebSocketClient> client = YWebSocketClient::client();
    if (!client) return;
    client->setProxy(proxy);
    YLog(kHVHyperProtoTag, this, kYLogLevelDebug, "connecting to %Y", url->absoluteString().get());
    if (client->connectAsync(runLoop_, url, YMakeSelectorMethod(this, &HVHyperProto::onWebSocketConnect)) < 0)
        return;
    pendingWebSockets_->addObject(client);
}

void HVHyperProto::onTCPConnect(YSocketConnector* connector, YResult result)
{
    YSmartPtr<HVHyperProto> keep(this);
    YSmartPtr<YSocketConnector> held(connector);
    YSmartPtr<YString> host = connector->host();
    YLog(kHVHyperProtoTag, this, kYLogLevelDebug, "didConnect %Y:%d result %d", host.get(), connector->port(),
         result);
    pendingConnectors_->removeObject(connector);
    if (cancelled_) return;
    if (result < 0) {
        YLog(kHVHyperProtoTag, this, kYLogLevelInfo, "didConnect runloop error");
        checkShouldFail();
        return;
    }
    YSmartPtr<YMutableDictionary> info = YMutableDictionary::dictionary();
    info->setObjectForKey(YString::stringWithFormat("tcp://%Y:%d", host.get(), connector->port()), YStr("url"));
    if (YSmartPtr<YProxyInfo> proxy = connector->proxy()) {
        info->setObjectForKey(YString::stringWithFormat("%Y://%Y:%d", proxy->type().get(), proxy->host().get(),
                                                        static_cast<int32_t>(proxy->port())),
                              YStr("proxy_url"));
    }
    attach(info, connector->inputStream(), connector->outputStream());
}

void HVHyperProto::onWebSocketConnect(YWebSocketClient* client, YResult result)
{
    YSmartPtr<HVHyperProto> keep(this);
    YSmartPtr<YWebSocketClient> held(client);
    YSmartPtr<YURL> url = client->url();
    YSmartPtr<YString> text = url ? url->absoluteString() : nullptr;
    YLog(kHVHyperProtoTag, this, kYLogLevelDebug, "didConnectWS %Y result %d", text.get(), result);
    pendingWebSockets_->removeObject(client);
    if (cancelled_) return;
    if (result != kYResultOK) {
        YLog(kHVHyperProtoTag, this, kYLogLevelDebug, "didConnectWS error %d", result);
        checkShouldFail();
        return;
    }
    YSmartPtr<YMutableDictionary> info = YMutableDictionary::dictionary();
    info->setOptionalObjectForKey(text, YStr("url"));
    attach(info, client->inputStream(), client->outputStream());
}

void HVHyperProto::attach(YDictionary* info, YInputStream* input, YOutputStream* output)
{
    // The first stream that opens ends the wait for good.
    stopFailTimer();
    YSmartPtr<YIOPlistStream> stream = YIOPlistStream::streamWithStreams(runLoop_, input, output,
                                                                         kHVHyperProtoStreamName);
    YSmartPtr<YMutableDictionary> greeting = YMutableDictionary::dictionaryWithDictionary(clientInfo_);
    auto* socketInfo = input ? YCastPtr<MStreamSocketInfo>(input) : nullptr;
    YSmartPtr<YSocket> socket = socketInfo ? socketInfo->socket() : nullptr;
    YSmartPtr<YSocketEndpoint> local = socket ? socket->localEndpoint() : nullptr;
    if (local && local->address()) {
        greeting->setObjectForKey(local->address()->stringValue(), YStr("internal_ip"));
        greeting->setObjectForKey(YNumber::numberWithLongLong(local->port()), YStr("internal_port"));
    }
    candidates_.push_back(Candidate{stream, info, input, output});
    YSmartPtr<HVHyperMessage> hello = HVHyperMessage::request("clientinfo", greeting);
    stream->send(hello->dictionary(), writeHandler_);
    // A send that failed at once has dropped the candidate already.
    if (candidateIndex(stream) >= 0) stream->receive(readHandler_);
}

void HVHyperProto::onWrite(YIOPlistStream* stream, YResult result)
{
    YSmartPtr<HVHyperProto> keep(this);
    YSmartPtr<YIOPlistStream> held(stream);
    if (cancelled_) return;
    if (result != kYResultOK) {
        if (mainStream_) {
            YLog(kHVHyperProtoTag, this, kYLogLevelDebug, "main stream selected, didwrite %d result, failing", result);
            fail(result);
            return;
        }
        dropCandidate(stream);
        checkShouldFail();
        return;
    }
    // Greetings are not reported.
    if (!mainStream_) return;
    YSmartPtr<HVHyperMessage> message = std::move(pendingMessage_);
    didWrite.call(this, message, stream);
}

void HVHyperProto::onRead(YIOPlistStream* stream, YObject* object, YResult result)
{
    YSmartPtr<HVHyperProto> keep(this);
    YSmartPtr<YIOPlistStream> held(stream);
    if (cancelled_) return;
    if (result != kYResultOK) {
        if (mainStream_) {
            YLog(kHVHyperProtoTag, this, kYLogLevelDebug, "main stream %p selected, didread on %p %d result, failing",
                 mainStream_.get(), stream, result);
            fail(result);
            return;
        }
        YLog(kHVHyperProtoTag, this, kYLogLevelDebug, "fail result to read msg");
        dropCandidate(stream);
        checkShouldFail();
        return;
    }
    YSmartPtr<HVHyperMessage> message = HVHyperMessage::messageWithDictionary(object);
    if (!message) {
        YLog(kHVHyperProtoTag, this, kYLogLevelDebug, "bad message format, failing");
        fail(kYResultFail);
        return;
    }
    didRead.call(this, message, stream);
}

void HVHyperProto::onFailTimer(YRunLoop*, int32_t)
{
    YSmartPtr<HVHyperProto> keep(this);
    failTimer_ = -1;
    YLog(kHVHyperProtoTag, this, kYLogLevelDebug, "failing by timer");
    fail(kYResultTimeout);
}

void HVHyperProto::checkShouldFail()
{
    YLog(kHVHyperProtoTag, this, kYLogLevelDebug, "check should fail");
    if (pendingConnectors_->count() > 0 || !candidates_.empty() || pendingWebSockets_->count() > 0) return;
    YLog(kHVHyperProtoTag, this, kYLogLevelInfo, "no sockets, no streams, failing");
    fail(kYResultGSNoTunnelsCanBeConnected);
}

void HVHyperProto::fail(YResult result)
{
    if (cancelled_) return;
    didFail.call(this, result);
}

void HVHyperProto::stopFailTimer()
{
    if (failTimer_ < 0) return;
    runLoop_->removeTimer(failTimer_);
    failTimer_ = -1;
}

int64_t HVHyperProto::candidateIndex(const YIOPlistStream* stream) const
{
    for (size_t i = 0; i < candidates_.size(); ++i)
        if (candidates_[i].stream.get() == stream) return static_cast<int64_t>(i);
    return -1;
}

void HVHyperProto::dropCandidate(const YIOPlistStream* stream)
{
    const int64_t index = candidateIndex(stream);
    if (index < 0) return;
    Candidate dropped = candidates_[static_cast<size_t>(index)];
    candidates_.erase(candidates_.begin() + index);
    closeCandidate(dropped);
}

void HVHyperProto::closeCandidate(const Candidate& candidate)
{
    candidate.stream->stop();
    if (candidate.input) candidate.input->cancel();
    if (candidate.output) candidate.output->cancel();
}

void HVHyperProto::cancelPending()
{
    for (uint64_t i = 0; i < pendingConnectors_->count(); ++i) {
        if (YSocketConnector* connector = YCastPtr<YSocketConnector>(pendingConnectors_->objectAtIndex(i))) {
            connector->cancelConnectAsync();
            connector->cancel();
        }
    }
    pendingConnectors_->removeAllObjects();
    for (uint64_t i = 0; i < pendingWebSockets_->count(); ++i) {
        if (YWebSocketClient* client = YCastPtr<YWebSocketClient>(pendingWebSockets_->objectAtIndex(i)))
            client->cancelAsync();
    }
    pendingWebSockets_->removeAllObjects();
}

YSmartPtr<YDictionary> HVHyperProto::selectMainStream(YIOPlistStream* stream)
{
    if (mainStream_ || !stream) return nullptr;
    YSmartPtr<YSocket> socket = stream->socket();
    YSmartPtr<YSocketEndpoint> remote = socket ? socket->peerEndpoint() : nullptr;
    YLog(kHVHyperProtoTag, this, kYLogLevelDebug, "main stream selected %Y", remote.get());
    mainStream_ = stream;
    const int64_t index = candidateIndex(stream);
    YSmartPtr<YDictionary> info;
    if (index >= 0) {
        main_ = candidates_[static_cast<size_t>(index)];
        info = main_.info;
    }
    cancelPending();
    std::vector<Candidate> others;
    for (const Candidate& candidate : candidates_)
        if (candidate.stream.get() != stream) others.push_back(candidate);
    candidates_.clear();
    if (index >= 0) candidates_.push_back(main_);
    for (const Candidate& candidate : others) closeCandidate(candidate);
    return info;
}

void HVHyperProto::sendMessage(HVHyperMessage* message, YIOPlistStream* stream)
{
    YIOPlistStream* target = stream ? stream : mainStream_.get();
    if (!target || !message) return;
    pendingMessage_ = message;
    target->send(message->dictionary(), writeHandler_);
}

void HVHyperProto::readMessage(YIOPlistStream* stream)
{
    YIOPlistStream* target = stream ? stream : mainStream_.get();
    if (target) target->receive(readHandler_);
}

YSmartPtr<YInputStream> HVHyperProto::mainInputStream() const
{
    return mainStream_ ? main_.input : nullptr;
}

YSmartPtr<YOutputStream> HVHyperProto::mainOutputStream() const
{
    return mainStream_ ? main_.output : nullptr;
}

YSmartPtr<YMutableArray> HVHyperProto::udpEndpoints() const
{
    YSmartPtr<YMutableArray> endpoints = YMutableArray::array();
    forEachEntry([&](const YURL* url) {
        if (!url->scheme()->isEqualToString(YStr("udp")) || !url->host() || !url->port()) return;
        if (YSmartPtr<YSocketEndpoint> endpoint = YSocketEndpoint::endpointWithString(url->host(), url->port()->intValue()))
            endpoints->addObject(endpoint);
    });
    return endpoints;
}

void HVHyperProto::cancel()
{
    YLog(kHVHyperProtoTag, this, kYLogLevelDebug, "cancel");
    cancelled_ = true;
    cancelPending();
    for (const Candidate& candidate : candidates_) closeCandidate(candidate);
    candidates_.clear();
    stopFailTimer();
}
