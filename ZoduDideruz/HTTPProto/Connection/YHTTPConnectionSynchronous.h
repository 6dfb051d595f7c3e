#pragma once
// One exchange run on the calling thread, which needs no run loop: keep-alive off, a 30-second
// time-out, proxies consulted, the certificate verified, no cookie store.

#include "ZoduDideruz/HTTPProto/Connection/YHTTPSimpleConnection.h"

#include "RizuDuvadudova/YMutableData.h"

class YHTTPConnectionSynchronous : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YHTTPConnectionSynchronous();

    void* cast(YClassName name) const override;

    // The body collected (empty when none came); the response and the error through the
    // out-pointers when given (null when there was none).
    static YSmartPtr<YMutableData> sendSynchronousRequest(const YHTTPRequest* request,
                                                          YSmartPtr<YHTTPResponse>* responseOut,
                                                          YSmartPtr<YError>* errorOut);

private:
    void onResponse(YHTTPSimpleConnection* exchange, YHTTPResponse* response);
    void onData(YHTTPSimpleConnection* exchange, YData* data);
    void onFinish(YHTTPSimpleConnection* exchange);
    void onFailure(YHTTPSimpleConnection* exchange, YError* error);

    YSmartPtr<YHTTPResponse> response_;
    YSmartPtr<YMutableData> body_;
    YSmartPtr<YError> error_;
};
