#pragma once
// One HTTP/1.1 exchange (one request, one response) on a thread of its own, or on the caller's:
// it takes an idle connection to the server from the pool or opens one through the socket
// connector (with the configured proxy) and TLS, writes the request with the client's own fields
// ("Host", "Accept-Encoding", "Connection", "Cookie"), reads the head, takes the chunked and
// compressed codings off the body, hands it on in pieces of at most 8192 bytes and gives the
// connection back to the pool when the server allows it. Requests are never sent ahead of
// responses; "pipelined" in the log means the request went out on a reused connection.
//
// A reused connection is replaced by one new connection only when it is plainly dead: the write
// failed, or the server closed or reset it before the first byte of the reply. A time-out or a
// partial head fails the exchange, so a request the server ran is never sent twice.
//
// A body with a known length that ends early fails with -103; 204 and 304 replies carry no body.
// The notices are fired on the exchange's thread with its mutex held; after cancel none is fired.
// didOpenSocket is followed at once, with no wait between, by didReceiveResponse or
// didFailWithError.
//
// Every exchange runs on a system thread of its own, which ends with it. Making a thread costs
// more than a short exchange on a kept connection, so each exchange thread, while the server
// works on its request (or at its end), leaves its successor waiting when none is: the next
// exchange takes that thread and does not wait for the system to make one. A thread left waiting
// ends after a few seconds.

#include "ZoduDideruz/HTTPProto/Connection/YHTTPConnectionEntry.h"
#include "ZoduDideruz/HTTPProto/YHTTPCookieManager.h"
#include "ZoduDideruz/HTTPProto/YHTTPMessage.h"
#include "ZoduDideruz/HTTPProto/YHTTPRequest.h"
#include "ZoduDideruz/HTTPProto/YHTTPResponse.h"
#include "ZoduDideruz/ProxyClients/YSocketConnector.h"

#include "RizuDuvadudova/MCancellable.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YError.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YThread.h"

#include <functional>

class YHTTPSimpleConnection : public YObject, public MCancellable {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr uint64_t kPieceSize = 8192;

    YHTTPSimpleConnection(const YHTTPRequest* request, bool keepAlive);
    ~YHTTPSimpleConnection() override;

    void* cast(YClassName name) const override;

    virtual void setUseProxy(bool useProxy);
    virtual void setValidatesCertificate(bool validates);
    void setCookieManager(YHTTPCookieManager* manager);
    // Applies from the exchange's next connect, wait or read on.
    void setTimeout(double seconds);
    // Only the first call acts: starts the "YHTTPSimpleConnection" thread.
    virtual void start();
    // From any thread: the blocked step gives up and no notice follows.
    void cancel() override;
    // The exchange on the calling thread; 0.
    YResult runSynchronously();

    YCallback<YHTTPSimpleConnection*, YSocket*> didOpenSocket;
    // While didReceiveResponse or didReceiveData runs: whether the exchange's next notice
    // follows without any wait (the body was read ahead whole, or this is its last piece), so
    // that a listener handing notices to another thread can hand them on together.
    bool noticeFollowsAtOnce() const { return followsAtOnce_; }
    YCallback<YHTTPSimpleConnection*, YHTTPResponse*> didReceiveResponse;
    YCallback<YHTTPSimpleConnection*, YData*> didReceiveData;
    YCallback<YHTTPSimpleConnection*> didFinishLoading;
    YCallback<YHTTPSimpleConnection*, YError*> didFailWithError;

private:
    class ExchangeThread;

    // The exchange, on the calling thread; beforeReport runs (without the mutex) once it is
    // over, before its end or failure is told.
    void run(const std::function<void()>& beforeReport = nullptr);
    YResult performExchange();
    YResult openEntry();
    YResult sendRequest();
    // 0 with the head read; 1 when a reused connection turned out dead before any byte.
    YResult readHead(YHTTPMessage* message, bool reused);
    YResult receive(YHTTPMessage* message);
    YResult readBody(YInputStream* body, int64_t length, bool* endedByClose);
    bool isCancelled() const;

    mutable YMutexInline mutex_;
    double timeout_ = 30.0;
    YSmartPtr<YHTTPRequest> request_;
    const bool keepAlive_;
    YSmartPtr<YHostEndpoint> key_;
    // The proxy of this exchange's connection, or null for a direct one.
    YSmartPtr<YProxyInfo> proxy_;
    YSmartPtr<YHTTPConnectionEntry> entry_;
    YSmartPtr<YSocketConnector> connector_;
    // The streams of a connection being opened, until it becomes the entry.
    YSmartPtr<YInputStream> openingInput_;
    YSmartPtr<YOutputStream> openingOutput_;
    YSmartPtr<YHTTPCookieManager> cookieManager_;
    bool started_ = false;
    bool cancelled_ = false;
    // Only read and written on the exchange's thread, during its notices.
    bool followsAtOnce_ = false;
    bool validatesCertificate_ = true;
    bool useProxy_ = true;
    YSmartPtr<YThread> thread_;
};
