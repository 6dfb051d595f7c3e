#pragma once
// Opens a "ws" or "wss" URL: TCP through the proxy it is given, TLS for "wss", the opening
// handshake of RFC 6455, and on success an input and an output stream that carry the payload of
// binary frames, so the code above reads and writes them as a TCP connection. Made through the
// class factory under "YWebSocketClient".
//
// Results: 0; -1 for a URL without a host or port, a missing TLS back end or a refused reply;
// -3 cancelled; otherwise the connector's (-700 a failed proxy), the TLS stream's or the
// stream read and write codes.

#include "ZoduDideruz/ProxyClients/YProxyInfo.h"
#include "ZoduDideruz/WebSocket/YWebSocketInputStream.h"
#include "ZoduDideruz/WebSocket/YWebSocketOutputStream.h"

#include "RizuDuvadudova/MCancellable.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YURL.h"

class YWebSocketClient : public YObject, public MCancellable {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // Called once with (client, result) on the run loop's thread, unless cancelled.
    using Completion = YSelectorMethod<YWebSocketClient*, YResult>;

    void* cast(YClassName name) const override;
    // A new client of the registered implementation; null when none is registered.
    static YSmartPtr<YWebSocketClient> client();

    // Connects and runs the handshake, blocking; the time-out (seconds) bounds each phase.
    virtual YResult connect(const YURL* url, double timeout) = 0;
    // Ends a blocking connect in progress with -3.
    void cancel() override = 0;
    // Starts the same on the run loop and returns at once: 0, or a failure (then no completion).
    virtual YResult connectAsync(YRunLoop* runLoop, const YURL* url, Completion* completion) = 0;
    // Stops an asynchronous connect; its completion never runs.
    virtual void cancelAsync() = 0;
    virtual void setProxy(YProxyInfo* proxy) = 0;
    // Extra header fields of the handshake request (names and values are strings).
    virtual void setHeaders(const YDictionary* headers) = 0;
    // The option bits of the TLS stream (kYSSLFlag...).
    virtual void setTLSOptions(uint32_t options) = 0;
    virtual YSmartPtr<YURL> url() const = 0;
    // The streams after a successful handshake, else null.
    virtual YSmartPtr<YWebSocketInputStream> inputStream() const = 0;
    virtual YSmartPtr<YWebSocketOutputStream> outputStream() const = 0;

protected:
    YWebSocketClient() = default;
};
