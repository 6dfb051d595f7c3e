#pragma once
// One request whose whole body is delivered once: didLoad (loader, 0, response, body) on success,
// (loader, code, response or null, null) on failure, on the main thread; nothing after cancel.
// Redirects are always followed.

#include "ZoduDideruz/HTTPProto/Connection/YHTTPConnection.h"

#include "RizuDuvadudova/YMutableData.h"

class YHTTPURLLoader : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YHTTPURLLoader(const YHTTPRequest* request);
    ~YHTTPURLLoader() override;
    static YSmartPtr<YHTTPURLLoader> loaderWithRequest(const YHTTPRequest* request);

    void* cast(YClassName name) const override;

    void start(double timeout);
    void cancel();
    YSmartPtr<YURL> url() const;

    YCallback<YHTTPURLLoader*, YResult, YHTTPResponse*, YData*> didLoad;

private:
    void onResponse(YHTTPConnection* connection, YHTTPResponse* response);
    void onData(YHTTPConnection* connection, YData* data);
    void onFinish(YHTTPConnection* connection);
    void onFailure(YHTTPConnection* connection, YError* error);
    YSmartPtr<YHTTPRequest> followRedirect(YHTTPConnection* connection, YHTTPRequest* proposed,
                                           YHTTPResponse* response);
    void report(YResult code, YHTTPResponse* response, YData* body);

    YSmartPtr<YHTTPConnection> connection_;
    YSmartPtr<YMutableData> body_;
    YSmartPtr<YHTTPRequest> request_;
    YSmartPtr<YHTTPResponse> response_;
    bool reported_ = false;
    bool cancelled_ = false;
};
