#pragma once
// The WebSocket client over the library's socket connector, TLS streams and HTTP message
// reader. Each connect sends a key of 16 fresh random bytes; the reply must be 101 with
// "Connection: upgrade", "Upgrade: websocket" (any case) and the accept value of that key. The
// reply is read by an HTTP message reader that keeps the bytes behind the reply head, so frames
// the server sent at once are read first.

#include "ZoduDideruz/HTTPProto/YHTTPMessageInputStream.h"
#include "ZoduDideruz/ProxyClients/YSocketConnector.h"
#include "ZoduDideruz/WebSocket/YWebSocketClient.h"

#include "RizuDuvadudova/YMutexInline.h"

class YWebSocketClientGeneric : public YWebSocketClient {
    Y_DECLARE_CLASS_NAME()
public:
    // TLS 1.0 and 1.1 refused, legacy server connections off, the certificate verified.
    static constexpr uint32_t kDefaultTLSOptions = 0xE00;

    YWebSocketClientGeneric() = default;
    static void registerClass();
    void* cast(YClassName name) const override;

    YResult connect(const YURL* url, double timeout) override;
    void cancel() override;
    YResult connectAsync(YRunLoop* runLoop, const YURL* url, Completion* completion) override;
    void cancelAsync() override;
    void setProxy(YProxyInfo* proxy) override;
    void setHeaders(const YDictionary* headers) override;
    void setTLSOptions(uint32_t options) override;
    YSmartPtr<YURL> url() const override;
    YSmartPtr<YWebSocketInputStream> inputStream() const override;
    YSmartPtr<YWebSocketOutputStream> outputStream() const override;

    // The accept value a server must answer for the key (Base64 of SHA-1 of key and GUID).
    static YSmartPtr<YString> acceptValueForKey(const YString* key);

private:
    static YObject* make();
    // Starts a connect: keeps the URL, makes a fresh key and the connector; -1 without host or port.
    YResult prepare(const YURL* url);
    struct Streams {
        YSmartPtr<YInputStream> input;
        YSmartPtr<YOutputStream> output;
    };
    // The connector's streams, wrapped in TLS for "wss": 0 or the failure.
    YResult openStreams(YSocketConnector* connector, bool secure, const YString* host, uint32_t tlsOptions,
                        const char* tlsFailure, Streams* streams) const;
    void keepStreams(const Streams& streams);
    YSmartPtr<YData> requestBytes() const;
    // 0 when the reply accepts the key, else -1 (logged).
    YResult checkResponse(const YHTTPResponse* response) const;
    void acceptStreams(YInputStream* input);

    void onConnected(YSocketConnector* connector, YResult result);
    void writeRequest();
    void onRequestWritten(YOutputStream* stream, YResult result);
    void onReply(YHTTPMessageInputStream* reader, YResult result);
    void finish(YResult result);

    mutable YMutexInline mutex_;
    YSmartPtr<YString> key_;
    bool secure_ = false;
    YSmartPtr<YWebSocketInputStream> webSocketInput_;
    YSmartPtr<YWebSocketOutputStream> webSocketOutput_;
    YSmartPtr<YSocketConnector> connector_;
    YSmartPtr<YProxyInfo> proxy_;
    YSmartPtr<YDictionary> headers_;
    uint32_t tlsOptions_ = kDefaultTLSOptions;
    YSmartPtr<YURL> url_;
    YSmartPtr<Completion> completion_;
    YSmartPtr<YHTTPMessageInputStream> reader_;
    YSmartPtr<YInputStream> input_;
    YSmartPtr<YOutputStream> output_;
    MOutputStreamAsyncWrite* asyncOutput_ = nullptr;
    YSmartPtr<YRunLoop> runLoop_;
    double timeout_ = kYStreamDefaultTimeout;
    bool cancelled_ = false;
};
