#pragma once
// One request to the cloud service and its reply: a POST to the session's base path, "/" and the
// message name, whose body is a binary property list dictionary, answered by a binary property
// list dictionary with an integer "status". Made by HVGSConnection::newMessage, handlers bound by
// the caller, sent once; it sends itself again when the service said the session expired and the
// session has been renewed. Every outcome other than success goes to exactly one place: the
// failed handlers when bound; else the time-out handlers for a time-out with Report time-out;
// else the session's failure handling. Main thread only.

#include "ZoduDideruz/HTTPProto/Connection/YHTTPConnection.h"

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YNotification.h"
#include "RizuDuvadudova/YURL.h"

class HVGSConnection;

// Outcomes the service and the client give a message.
inline constexpr YResult kHVGSStatusBadReply = -601;
inline constexpr YResult kHVGSStatusSessionExpired = -10005;
inline constexpr YResult kHVGSStatusUpgradeRequired = -10009;
inline constexpr YResult kHVGSStatusServerError = -10051;

class HVGSMessage : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The session is not retained: it outlives its messages.
    HVGSMessage(HVGSConnection* session, const YURL* url, const YString* name, const YDictionary* body,
                bool reportTimeout, const YString* userAgent);
    ~HVGSMessage() override;
    void* cast(YClassName name) const override;

    // Of the HTTP exchange; values not above 0 leave the connection's default.
    void setTimeout(double seconds) { timeout_ = seconds; }
    double timeout() const { return timeout_; }
    // Starts (or starts again) the exchange.
    void send();
    // Ends the exchange and any wait for the session; no handler is called.
    void cancel();

    YResult status() const { return status_; }
    YSmartPtr<YString> name() const { return name_; }
    YSmartPtr<YURL> URL() const { return url_; }
    YSmartPtr<YHTTPResponse> response() const { return response_; }
    YSmartPtr<YHTTPAuthChallenge> challenge() const { return challenge_; }

    // The reply's "status" (or -601 when the reply is no 200 with a binary property list
    // dictionary holding one); the dictionary goes to `reply` when there is one. `missing`
    // names the first check that failed ("no data!", "no obj!", "no dict!") or null.
    static YResult readReply(int32_t httpStatus, const YData* body, YSmartPtr<YDictionary>* reply,
                             const char** missing);

    YCallback<HVGSMessage*, YDictionary*> finishedHandlers;
    YCallback<HVGSMessage*> loginRequestHandlers;
    YCallback<HVGSMessage*> timeoutHandlers;
    YCallback<HVGSMessage*, YResult> failedHandlers;
    // The reply dictionary, or null when the body was none; status() holds the outcome.
    YCallback<HVGSMessage*, YDictionary*> refusedHandlers;

private:
    void didOpenSocket(YHTTPConnection* connection, YSocket* socket);
    void didReceiveResponse(YHTTPConnection* connection, YHTTPResponse* response);
    void didReceiveData(YHTTPConnection* connection, YData* data);
    void didFinishLoading(YHTTPConnection* connection);
    void didFailWithError(YHTTPConnection* connection, YError* error);
    void didReceiveAuthenticationChallenge(YHTTPConnection* connection, YHTTPAuthChallenge* challenge);
    void connectionStateChanged(YNotification* notification);
    YSmartPtr<YHTTPRequest> makeRequest() const;
    void waitForSession();
    void stopWaiting();
    void dropConnection();
    void failWithCode(YResult code);
    void logBadReply() const;

    HVGSConnection* session_;
    double timeout_ = -1;
    YSmartPtr<YURL> url_;
    YSmartPtr<YHTTPConnection> connection_;
    YSmartPtr<YMutableData> received_;
    YSmartPtr<YString> name_;
    YSmartPtr<YHTTPResponse> response_;
    YSmartPtr<YDictionary> body_;
    YResult status_ = kHVGSStatusBadReply;
    double sendTime_ = 0;
    YSmartPtr<YSocket> socket_;
    YSmartPtr<YHTTPAuthChallenge> challenge_;
    bool reportTimeout_;
    YSmartPtr<YString> userAgent_;
    bool waiting_ = false;
};
