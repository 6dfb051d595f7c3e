#pragma once
// The HTTP proxy client. Type "http" needs no handshake (the caller speaks HTTP to the proxy
// itself); type "https" asks for a tunnel with CONNECT and wants status 200. The reply head is
// read in large pieces, so afterwards the input stream is the reply reader, which serves the
// bytes that came behind the head before the connection's own. No proxy credentials are sent.

#include "ZoduDideruz/HTTPProto/YHTTPMessageInputStream.h"
#include "ZoduDideruz/ProxyClients/YProxyClient.h"

#include "RizuDuvadudova/YMutexInline.h"

class YHTTPProxyClient : public YProxyClient {
    Y_DECLARE_CLASS_NAME()
public:
    static YObject* create();
    static void registerClass();

    void* cast(YClassName name) const override;
    bool canHandleProxy(const YProxyInfo* proxy) const override;
    YResult connect(const YString* type, YInputStream* input, YOutputStream* output,
                    const YHostEndpoint* destination, const YString* user, const YString* password) override;
    YResult connectAsync(YRunLoop* runLoop, const YString* type, YInputStream* input, YOutputStream* output,
                         const YHostEndpoint* destination, const YString* user, const YString* password,
                         Completion* completion) override;
    void cancelAsync() override;
    YSmartPtr<YInputStream> inputStream() const override;
    YSmartPtr<YOutputStream> outputStream() const override;
    void cancel() override;

    // The CONNECT request for the destination; null when it cannot be written safely.
    static YSmartPtr<YData> connectRequestBytes(const YHostEndpoint* destination);

private:
    void keepStreams(YInputStream* input, YOutputStream* output);
    void onRequestWritten(YOutputStream* stream, YResult result);
    void onReply(YHTTPMessageInputStream* reader, YResult result);
    void finishLater(YResult result);
    YSmartPtr<Completion> takeCompletion();
    static void deliver(Completion* completion, YResult result);

    mutable YMutexInline mutex_;
    YSmartPtr<YInputStream> input_;
    YSmartPtr<YOutputStream> output_;
    YSmartPtr<YRunLoop> runLoop_;
    YSmartPtr<YHTTPMessageInputStream> reader_;
    YSmartPtr<Completion> completion_;
    // After a CONNECT the caller reads through the reply reader.
    bool readThroughReader_ = false;
};
