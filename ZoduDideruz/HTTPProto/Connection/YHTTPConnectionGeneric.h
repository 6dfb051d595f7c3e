#pragma once
// The system's own back end of YHTTPConnection: every transmission of a request is one
// keep-alive exchange on a thread of its own, whose events come back to the main thread, where
// this object adds what lies above one exchange: following 301-303 redirects (at most 10 per
// request, to http and https URLs only) when willSendRequest is set, answering digest challenges
// (from a credential storage or by asking the caller) and remembering credentials.
//
// A redirect that cannot be followed (no Location, declined) and a 401 that gets no answer are
// passed on as ordinary responses with their bodies, so every started connection still ends with
// one finish or failure.
//
// The exchange's events join one queue in the order they happen; the first of a burst posts one
// call to the main thread, which hands on everything queued by then. A download whose pieces
// arrive faster than the main thread takes them so costs one hop for many pieces.

#include "ZoduDideruz/HTTPProto/Connection/YHTTPConnection.h"
#include "ZoduDideruz/HTTPProto/Connection/YHTTPDigestAuthChallenge.h"
#include "ZoduDideruz/HTTPProto/Connection/YHTTPSimpleConnection.h"

#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YMutexInline.h"

#include <deque>

class YHTTPConnectionGeneric : public YHTTPConnection {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kMaximumRedirects = 10;

    YHTTPConnectionGeneric();
    ~YHTTPConnectionGeneric() override;
    static void registerClass();
    static YObject* create();

    void* cast(YClassName name) const override;

    bool usesSystemProxy() const override { return false; }
    void setRequest(const YHTTPRequest* request) override;
    void setKeepAlive(bool keepAlive) override { keepAlive_ = keepAlive; }
    void setCookieManager(YHTTPCookieManager* manager) override { cookieManager_ = manager; }
    void setCredentialStorage(YHTTPCredentialStorage* storage) override { credentialStorage_ = storage; }
    void setUseProxy(bool useProxy) override { useProxy_ = useProxy; }
    void setValidatesCertificate(bool validates) override { validatesCertificate_ = validates; }
    void start() override;
    void cancel() override;
    void setTimeout(double seconds) override;
    YSmartPtr<YHTTPRequest> request() const override;
    void cancelAuthenticationChallenge(YHTTPAuthChallenge* challenge) override;
    void continueWithoutCredential(YHTTPAuthChallenge* challenge) override;
    void useCredential(YHTTPCredential* credential, YHTTPAuthChallenge* challenge) override;

    // A redirect's location resolved against the base URL: a URL of its own, a path from the
    // root, or a path relative to the base path's folder. Null when it is none of these.
    YSmartPtr<YURL> redirectURL(const YString* location) const;

protected:
    virtual void handleSocket(YHTTPSimpleConnection* exchange, YSocket* socket);
    virtual void handleResponse(YHTTPSimpleConnection* exchange, YHTTPResponse* response);
    virtual void handleData(YHTTPSimpleConnection* exchange, YData* data);
    virtual void handleFinish(YHTTPSimpleConnection* exchange);
    virtual void handleError(YHTTPSimpleConnection* exchange, YError* error);

private:
    enum class NoticeKind { socket, response, data, finish, failure };
    struct Notice {
        NoticeKind kind;
        YSmartPtr<YHTTPSimpleConnection> exchange;
        YSmartPtr<YObject> argument;
    };

    // On the exchange's thread, with its mutex held.
    void queueSocket(YHTTPSimpleConnection* exchange, YSocket* socket);
    void queueResponse(YHTTPSimpleConnection* exchange, YHTTPResponse* response);
    void queueData(YHTTPSimpleConnection* exchange, YData* data);
    void queueFinish(YHTTPSimpleConnection* exchange);
    void queueFailure(YHTTPSimpleConnection* exchange, YError* error);
    // A notice that the exchange's next one follows at once waits for that one's post.
    void queueNotice(NoticeKind kind, YHTTPSimpleConnection* exchange, YObject* argument, bool followsAtOnce = false);
    // On the main thread: the queued notices, oldest first, until none is left.
    void deliverNotices();
    void deliver(const Notice& notice);

    void startExchange(YHTTPRequest* request, bool keepAlive);
    // Whether a redirect response is to be followed (the proposed request asked for).
    bool beginRedirect(YHTTPResponse* response);
    bool isDigestChallenge(YHTTPResponse* response) const;
    void handleAuthenticationChallenge();
    // Sends the request again with the answer; false when none could be computed.
    bool answerChallenge(YHTTPAuthChallenge* challenge, YHTTPCredential* credential);
    // A challenge nobody answers ends as the ordinary response it was.
    void passOnChallengeResponse();
    void fail(YResult code);
    bool isCurrent(const YHTTPSimpleConnection* exchange) const;

    YSmartPtr<YHTTPSimpleConnection> exchange_;
    YSmartPtr<YURL> baseURL_;
    YSmartPtr<YHTTPRequest> request_;
    YSmartPtr<YHTTPRequest> redirectRequest_;
    bool redirecting_ = false;
    bool challenged_ = false;
    // A challenge was handed to the caller and not answered yet.
    bool awaitingAnswer_ = false;
    YSmartPtr<YHTTPResponse> challengeResponse_;
    YSmartPtr<YMutableData> challengeBody_;
    YSmartPtr<YHTTPCredential> credential_;
    YSmartPtr<YHTTPProtectionSpace> protectionSpace_;
    int32_t redirectCount_ = 0;
    double timeout_ = 60.0;
    bool started_ = false;
    bool keepAlive_ = true;
    bool cancelled_ = false;
    YSmartPtr<YHTTPCredentialStorage> credentialStorage_;
    YSmartPtr<YHTTPCookieManager> cookieManager_;
    bool validatesCertificate_ = true;
    bool useProxy_ = true;
    YMutexInline noticeMutex_;
    std::deque<Notice> notices_;
    // A delivery call is on its way or running and will take what is queued.
    bool deliveryPosted_ = false;
};
