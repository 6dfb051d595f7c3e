#pragma once
// How the system opens an outgoing TCP connection to a host and port: it resolves the host,
// tries the addresses, runs the handshake of the proxy it was given (when a proxy client takes
// it) and hands over the socket and its two streams. Blocking: one address after another, the
// time-out bounding each attempt. On a run loop: every address at once, the first to connect
// wins and the others are closed; the completion hears (connector, result) once.
//
// It lives with the proxy clients, above the sockets and the HTTP messages, because it runs their
// handshakes; the clients themselves are found through the class factory.
//
// Results: -3 cancelled; -1500 the host did not resolve (on a run loop also the proxy's); -700 a
// blocking connect whose proxy did not resolve or answer; -1 a second asynchronous connect or a
// proxy handshake that could not start; otherwise the last attempt's or the handshake's code.

#include "ZoduDideruz/ProxyClients/YProxyClient.h"
#include "ZoduDideruz/Sockets/YHostEndpoint.h"
#include "ZoduDideruz/Sockets/YSocket.h"
#include "ZoduDideruz/Sockets/YSocketAddressResolver.h"

#include "RizuDuvadudova/MCancellable.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YResult.h"

inline constexpr YResult kYResultAddressResolveError = kYResultRFBClientAddressResolveError;

// Makes the socket for an address family in place of a TCP socket.
class YSocketFactory : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;
    virtual YSmartPtr<YSocket> socketWithFamily(YSocketFamily family) = 0;

protected:
    YSocketFactory() = default;
};

class YSocketConnector : public YObject, public MCancellable {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    using Completion = YSelectorMethod<YSocketConnector*, YResult>;

    YSocketConnector() = default;
    ~YSocketConnector() override;
    static YSmartPtr<YSocketConnector> connector();

    void* cast(YClassName name) const override;

    // The proxy for later connects (null: direct).
    void setProxySettings(YProxyInfo* proxy);
    // Blocks; the time-out (seconds) bounds each address's attempt.
    YResult connect(const YHostEndpoint* destination, YSocketFactory* factory, double timeout);
    // Returns at once; 0, or -1 when this connector already served an asynchronous connect (its
    // completion then never runs).
    YResult connectAsync(YRunLoop* runLoop, const YString* host, int32_t port, Completion* completion,
                         YSocketFactory* factory);
    // Withdraws an asynchronous connect; its completion never runs.
    void cancelConnectAsync();
    // Ends a blocking connect in any phase with -3, for good.
    void cancel() override;
    // One attempt on the run loop to a known endpoint, without lookup or proxy.
    YResult connectAddressAsync(YRunLoop* runLoop, const YSocketEndpoint* endpoint, Completion* completion);

    YSmartPtr<YSocket> socket() const;
    YSmartPtr<YInputStream> inputStream() const;
    YSmartPtr<YOutputStream> outputStream() const;
    // The destination of the latest connect and the proxy given.
    YSmartPtr<YString> host() const;
    int32_t port() const;
    YSmartPtr<YProxyInfo> proxy() const;
    // After a connect the proxy refused (-700): its reason, when it gave one.
    YSmartPtr<YString> proxyRefusalReason() const;
    // Asynchronous attempts still in flight.
    uint64_t pendingAttemptCount() const;

private:
    void chooseProxyClient();
    YSmartPtr<YSocket> makeSocket(YSocketFamily family) const;
    YResult attemptAddresses(const YArray* addresses, int32_t port, double timeout);
    YResult runHandshake(const YHostEndpoint* destination);
    void onResolved(int32_t identifier, YString* host, YArray* addresses);
    void onAttempt(YSocket* socket, YResult result);
    void withdrawPendingAttempts();
    void startHandshake(YSocket* socket, YProxyClient* client, YProxyInfo* proxy, YRunLoop* loop,
                        YHostEndpoint* destination);
    void onHandshake(YResult result);
    YSmartPtr<Completion> takeCompletion();
    void deliver(Completion* completion, YResult result);

    mutable YMutexInline mutex_;
    YSmartPtr<YSocket> socket_;
    YSmartPtr<Completion> completion_;
    YSmartPtr<YRunLoop> runLoop_;
    YSmartPtr<YSocketAddressResolver> resolver_;
    int64_t resolveRequest_ = -1;
    YSmartPtr<YString> host_;
    int32_t port_ = 0;
    YSmartPtr<YMutableArray> pending_ = YMutableArray::array();
    YSmartPtr<YSocketFactory> factory_;
    YSmartPtr<YProxyInfo> proxy_;
    YSmartPtr<YProxyClient> proxyClient_;
    YSmartPtr<YInputStream> input_;
    YSmartPtr<YOutputStream> output_;
    bool cancelled_ = false;
};
