#pragma once
// The one way the system makes an HTTP exchange: a request goes out; the response head, body
// pieces and an end (or a failure) come back as notices, on the main thread, one at a time and in
// order: an optional didOpenSocket, didReceiveResponse, any number of didReceiveData, then
// didFinishLoading; or didFailWithError at any point. Every started connection ends with exactly
// one of those two unless it is cancelled; after cancel no notice arrives.
//
// Back ends register with the class factory under this class's name; connectionWithRequest picks
// the one whose usesSystemProxy fits the process's proxy settings.

#include "ZoduDideruz/HTTPProto/Connection/YHTTPAuthChallenge.h"
#include "ZoduDideruz/HTTPProto/Connection/YHTTPCredential.h"
#include "ZoduDideruz/HTTPProto/Connection/YHTTPCredentialStorage.h"
#include "ZoduDideruz/HTTPProto/YHTTPCookieManager.h"
#include "ZoduDideruz/HTTPProto/YHTTPRequest.h"
#include "ZoduDideruz/HTTPProto/YHTTPResponse.h"
#include "ZoduDideruz/Sockets/YSocket.h"

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YCallbackReturns.h"
#include "RizuDuvadudova/YError.h"

class YClassFactory;

inline constexpr uint32_t kYHTTPConnectionNoKeepAlive = 1;
inline constexpr uint32_t kYHTTPConnectionNoProxy = 2;
inline constexpr uint32_t kYHTTPConnectionNoCertificateValidation = 4;

class YHTTPConnection : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // A new configured connection of the fitting back end, or null when none is registered.
    static YSmartPtr<YHTTPConnection> connectionWithRequest(const YHTTPRequest* request, uint32_t options);
    // The same with the back ends of the given factory.
    static YSmartPtr<YHTTPConnection> connectionWithRequest(const YHTTPRequest* request, uint32_t options,
                                                            YClassFactory* factory);

    void* cast(YClassName name) const override;

    virtual bool usesSystemProxy() const { return false; }
    virtual void setRequest(const YHTTPRequest* request) = 0;
    virtual void setKeepAlive(bool keepAlive) = 0;
    virtual void setCookieManager(YHTTPCookieManager* manager) = 0;
    virtual void setCredentialStorage(YHTTPCredentialStorage* storage) = 0;
    virtual void setUseProxy(bool useProxy) = 0;
    virtual void setValidatesCertificate(bool validates) = 0;
    // Once; the caller binds its handlers first.
    virtual void start() = 0;
    virtual void cancel() = 0;
    // Of connecting and of each wait for data.
    virtual void setTimeout(double seconds) = 0;
    // The request being sent now (the redirect target while a redirect is followed).
    virtual YSmartPtr<YHTTPRequest> request() const = 0;
    virtual void cancelAuthenticationChallenge(YHTTPAuthChallenge* challenge) = 0;
    virtual void continueWithoutCredential(YHTTPAuthChallenge* challenge) = 0;
    virtual void useCredential(YHTTPCredential* credential, YHTTPAuthChallenge* challenge) = 0;

    YCallback<YHTTPConnection*, YSocket*> didOpenSocket;
    YCallback<YHTTPConnection*, YHTTPResponse*> didReceiveResponse;
    YCallback<YHTTPConnection*, YData*> didReceiveData;
    YCallback<YHTTPConnection*> didFinishLoading;
    YCallback<YHTTPConnection*, YError*> didFailWithError;
    // Answers the request to follow after a 301-303 (the proposed GET, the redirect response), or
    // null to stop there. Unset: redirects are passed on as responses.
    YCallbackReturns<YSmartPtr<YHTTPRequest>, YHTTPConnection*, YHTTPRequest*, YHTTPResponse*> willSendRequest;
    YCallback<YHTTPConnection*, YHTTPAuthChallenge*> didReceiveAuthenticationChallenge;

protected:
    YHTTPConnection() = default;
};
