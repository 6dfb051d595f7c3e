#pragma once
// One request in the style of the Dropbox v2 files API: a POST whose JSON argument travels in
// the body (RPC) or in an argument header (upload, download), with an optional bearer token and
// upload bytes. Against a host holding "dropbox" it speaks Dropbox's headers and reads the status
// from the HTTP code; against any other host (the product cloud's storage service) it uses the
// product's headers, sends no Authorization unless given a token, and reads the status from the
// result's "status". Every exchange ends in exactly one call of the finished handlers, unless it
// is cancelled. Main thread only.

#include "ZoduDideruz/HTTPProto/Connection/YHTTPConnection.h"

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YURL.h"

using YHTTPJSONMessageKind = int32_t;
inline constexpr YHTTPJSONMessageKind kYHTTPJSONMessageKindUpload = 0;
inline constexpr YHTTPJSONMessageKind kYHTTPJSONMessageKindDownload = 1;
inline constexpr YHTTPJSONMessageKind kYHTTPJSONMessageKindRPC = 2;

// Statuses of the Dropbox form, from the HTTP code.
inline constexpr int32_t kYHTTPJSONStatusBadRequest = -603;
inline constexpr int32_t kYHTTPJSONStatusUnauthorized = -604;
inline constexpr int32_t kYHTTPJSONStatusOther = -600;

class YHTTPJSONMessage : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YHTTPJSONMessage(const YString* endpoint, YObject* argument, const YString* bearerToken,
                     YHTTPJSONMessageKind kind);
    ~YHTTPJSONMessage() override;
    void* cast(YClassName name) const override;

    // Values not above 0 leave the connection's own time-out.
    void setTimeout(double seconds) { timeout_ = seconds; }
    double timeout() const { return timeout_; }
    void setBodyData(const YData* data) { bodyData_ = const_cast<YData*>(data); }
    void setChange(bool change) { change_ = change; }
    bool isChange() const { return change_; }
    // The store whose cookies go with the request (the process-wide one when unset).
    void setCookieManager(YHTTPCookieManager* cookies) { cookies_ = cookies; }
    void send();
    // Ends the exchange; no handler is called.
    void cancel();

    bool isProductCloud() const { return productCloud_; }
    YHTTPJSONMessageKind kind() const { return kind_; }
    YSmartPtr<YObject> argument() const { return argument_; }
    YSmartPtr<YURL> URL() const { return url_; }
    YSmartPtr<YHTTPResponse> response() const { return response_; }
    // The response body as received (a download's file bytes).
    YSmartPtr<YData> receivedData() const { return received_; }

    // The result of a finished exchange and its parse code, by the kind and the response.
    static YResult readResult(YHTTPJSONMessageKind kind, const YHTTPResponse* response, const YData* body,
                              bool productCloud, YSmartPtr<YObject>* result);
    // The status of a Dropbox reply from its HTTP code (logs the codes it does not know).
    static int32_t dropboxStatus(int32_t httpCode);
    // The status of a product-cloud result: its integer "status", else 0.
    static int32_t productStatus(const YObject* result);

    // (message, result or null, status, parse or transport code).
    YCallback<YHTTPJSONMessage*, YObject*, int32_t, YResult> finishedHandlers;

private:
    YSmartPtr<YHTTPRequest> makeRequest() const;
    void didOpenSocket(YHTTPConnection* connection, YSocket* socket);
    void didReceiveResponse(YHTTPConnection* connection, YHTTPResponse* response);
    void didReceiveData(YHTTPConnection* connection, YData* data);
    void didFinishLoading(YHTTPConnection* connection);
    void didFailWithError(YHTTPConnection* connection, YError* error);
    void dropConnection();
    void finish(YObject* result, int32_t status, YResult code);

    bool productCloud_ = true;
    double timeout_ = 60.0;
    YSmartPtr<YURL> url_;
    YSmartPtr<YHTTPConnection> connection_;
    YSmartPtr<YHTTPResponse> response_;
    YSmartPtr<YMutableData> received_;
    YSmartPtr<YObject> argument_;
    YSmartPtr<YString> bearerToken_;
    YHTTPJSONMessageKind kind_;
    YSmartPtr<YData> bodyData_;
    bool change_ = false;
    YSmartPtr<YHTTPCookieManager> cookies_;
};
