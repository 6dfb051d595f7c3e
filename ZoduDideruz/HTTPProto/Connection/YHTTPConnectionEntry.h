#pragma once
// One open connection that may serve further requests to the same server: its key (host and
// port), the streams above any proxy handshake and TLS (the input one a read-ahead buffer, kept
// with the entry so that no byte is lost between requests), the socket beneath them, whether it
// runs through a plain HTTP proxy, and when it was last given back (monotonic seconds). Its route
// (the URL scheme and the proxy it was opened with) decides which requests it may serve besides
// the key: a plain connection never serves an https request to the same port, nor one opened
// through a proxy a request that goes direct or through another proxy.

#include "ZoduDideruz/ProxyClients/YProxyInfo.h"
#include "ZoduDideruz/Sockets/YHostEndpoint.h"
#include "ZoduDideruz/Sockets/YSocket.h"

#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YOutputStream.h"

class YHTTPConnectionEntry : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YHTTPConnectionEntry(YHostEndpoint* key, YInputStream* input, YOutputStream* output, bool viaHTTPProxy);
    ~YHTTPConnectionEntry() override;

    void* cast(YClassName name) const override;

    YSmartPtr<YHostEndpoint> key() const { return key_; }
    YSmartPtr<YInputStream> inputStream() const { return input_; }
    YSmartPtr<YOutputStream> outputStream() const { return output_; }
    bool isViaHTTPProxy() const { return viaHTTPProxy_; }
    YSmartPtr<YSocket> socket() const { return socket_; }
    void setSocket(YSocket* socket) { socket_ = socket; }
    void setRoute(const YString* scheme, YProxyInfo* proxy);
    bool servesRoute(const YString* scheme, const YProxyInfo* proxy) const;
    double lastUse() const { return lastUse_; }
    // Now, on the monotonic clock.
    void touch();
    void setTimeout(double seconds);

private:
    YSmartPtr<YHostEndpoint> key_;
    YSmartPtr<YInputStream> input_;
    YSmartPtr<YOutputStream> output_;
    bool viaHTTPProxy_;
    YSmartPtr<YSocket> socket_;
    YSmartPtr<YString> scheme_;
    YSmartPtr<YProxyInfo> proxy_;
    double lastUse_ = 0;
};
