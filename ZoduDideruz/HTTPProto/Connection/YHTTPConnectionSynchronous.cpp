#include "ZoduDideruz/HTTPProto/Connection/YHTTPConnectionSynchronous.h"

const YClassName YHTTPConnectionSynchronous::kClassName = "YHTTPConnectionSynchronous";

YHTTPConnectionSynchronous::YHTTPConnectionSynchronous() : body_(YMutableData::data()) {}

void* YHTTPConnectionSynchronous::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YMutableData> YHTTPConnectionSynchronous::sendSynchronousRequest(const YHTTPRequest* request,
                                                                          YSmartPtr<YHTTPResponse>* responseOut,
                                                                          YSmartPtr<YError>* errorOut)
{
    YSmartPtr<YHTTPConnectionSynchronous> sender = YMake<YHTTPConnectionSynchronous>();
    YSmartPtr<YHTTPSimpleConnection> exchange = YMake<YHTTPSimpleConnection>(request, false);
    exchange->didReceiveResponse.addSynchronous(sender.get(), &YHTTPConnectionSynchronous::onResponse);
    exchange->didReceiveData.addSynchronous(sender.get(), &YHTTPConnectionSynchronous::onData);
    exchange->didFinishLoading.addSynchronous(sender.get(), &YHTTPConnectionSynchronous::onFinish);
    exchange->didFailWithError.addSynchronous(sender.get(), &YHTTPConnectionSynchronous::onFailure);
    exchange->runSynchronously();
    if (responseOut) *responseOut = sender->response_;
    if (errorOut) *errorOut = sender->error_;
    return sender->body_;
}

void YHTTPConnectionSynchronous::onResponse(YHTTPSimpleConnection*, YHTTPResponse* response)
{
    response_ = response;
}

void YHTTPConnectionSynchronous::onData(YHTTPSimpleConnection*, YData* data)
{
    body_->appendBytes(data->bytes(), data->length());
}

void YHTTPConnectionSynchronous::onFinish(YHTTPSimpleConnection*) {}

void YHTTPConnectionSynchronous::onFailure(YHTTPSimpleConnection*, YError* error)
{
    error_ = error;
}
