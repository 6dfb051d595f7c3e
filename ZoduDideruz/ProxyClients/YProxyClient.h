#pragma once
// Turns a connection to a proxy into a tunnel to a destination. Implementations register under
// "YProxyClient"; the socket connector takes the first that accepts a proxy, runs its handshake
// over the streams connected to the proxy and then reads and writes through the client's streams.
//
// Results: -700 the proxy refused or answered wrongly, -701 it refused the credentials, -702 it
// accepted none of the offered methods, -3 cancelled, -1 a message that cannot be built or no
// address to ask for; other codes are the streams' own failures.

#include "ZoduDideruz/ProxyClients/YProxyInfo.h"
#include "ZoduDideruz/Sockets/YHostEndpoint.h"

#include "RizuDuvadudova/MCancellable.h"
#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "RizuDuvadudova/YSelectorMethod.h"

inline constexpr YResult kYResultProxyRefused = -700;
inline constexpr YResult kYResultProxyAuthFailed = -701;
inline constexpr YResult kYResultProxyNoAcceptableMethod = -702;

class YProxyClient : public YObject, public MCancellable {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // Called once with the handshake's result, on the run loop's thread.
    using Completion = YSelectorMethod<YResult>;

    void* cast(YClassName name) const override;

    virtual bool canHandleProxy(const YProxyInfo* proxy) const = 0;
    // After a refusal (-700): the proxy's own reason, in words for the user; null when it gave none
    // (it answered wrongly, or not at all).
    virtual YSmartPtr<YString> refusalReason() const { return nullptr; }
    // The handshake over streams connected to the proxy; blocks. Negative on failure.
    virtual YResult connect(const YString* type, YInputStream* input, YOutputStream* output,
                            const YHostEndpoint* destination, const YString* user,
                            const YString* password) = 0;
    // Starts the handshake on the run loop: 0 and later one completion, or a negative code when it
    // could not start (no completion then).
    virtual YResult connectAsync(YRunLoop* runLoop, const YString* type, YInputStream* input,
                                 YOutputStream* output, const YHostEndpoint* destination, const YString* user,
                                 const YString* password, Completion* completion) = 0;
    // Stops an asynchronous handshake; its completion never runs.
    virtual void cancelAsync() = 0;
    // The streams to use once the handshake succeeded.
    virtual YSmartPtr<YInputStream> inputStream() const = 0;
    virtual YSmartPtr<YOutputStream> outputStream() const = 0;
    // Closes the streams, so a blocking handshake ends at once.
    void cancel() override = 0;

    // A new client of the first registered implementation that takes the proxy, or null.
    static YSmartPtr<YProxyClient> proxyClientForProxy(const YProxyInfo* proxy);

protected:
    YProxyClient() = default;
};
