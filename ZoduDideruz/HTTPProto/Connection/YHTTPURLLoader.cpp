/*
 * Loads one request and gathers its notices into a single report. start makes the connection,
 * binds the handlers and sets it going; the response is kept and the body pieces are appended
 * until the finish or the failure leads to report, which calls didLoad. Redirects are followed as
 * proposed. The flags for cancelled and reported guard that last step, so didLoad is called at
 * most once and not after cancel.
 */
#include "ZoduDideruz/HTTPProto/Connection/YHTTPURLLoader.h"

const YClassName YHTTPURLLoader::kClassName = "YHTTPURLLoader";

YHTTPURLLoader::YHTTPURLLoader(const YHTTPRequest* request)
    : body_(YMutableData::data()), request_(const_cast<YHTTPRequest*>(request))
{
}

YHTTPURLLoader::~YHTTPURLLoader()
{
    if (connection_) connection_->cancel();
}

YSmartPtr<YHTTPURLLoader> YHTTPURLLoader::loaderWithRequest(const YHTTPRequest* request)
{
    return YMake<YHTTPURLLoader>(request);
}

void* YHTTPURLLoader::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YURL> YHTTPURLLoader::url() const
{
    return request_ ? request_->URL() : nullptr;
}

void YHTTPURLLoader::start(double timeout)
{
    // A loader serves one connection, which stays set after the end; a cancel before the start
    // also holds.
    if (connection_ || cancelled_) return;
    connection_ = YHTTPConnection::connectionWithRequest(request_, 0);
    if (!connection_) {
        // Told from inside start, so listeners must be added before it.
        report(kYResultFail, nullptr, nullptr);
        return;
    }
    connection_->didReceiveResponse.addSynchronous(this, &YHTTPURLLoader::onResponse);
    connection_->didReceiveData.addSynchronous(this, &YHTTPURLLoader::onData);
    connection_->didFinishLoading.addSynchronous(this, &YHTTPURLLoader::onFinish);
    connection_->didFailWithError.addSynchronous(this, &YHTTPURLLoader::onFailure);
    connection_->willSendRequest.set(this, &YHTTPURLLoader::followRedirect);
    connection_->setTimeout(timeout);
    connection_->start();
}

void YHTTPURLLoader::cancel()
{
    cancelled_ = true;
    if (connection_) connection_->cancel();
}

void YHTTPURLLoader::onResponse(YHTTPConnection*, YHTTPResponse* response)
{
    response_ = response;
}

void YHTTPURLLoader::onData(YHTTPConnection*, YData* data)
{
    body_->appendBytes(data->bytes(), data->length());
}

void YHTTPURLLoader::onFinish(YHTTPConnection*)
{
    report(kYResultOK, response_, body_);
}

void YHTTPURLLoader::onFailure(YHTTPConnection*, YError* error)
{
    // The part of the body already received is dropped, but a response that came before the
    // failure is passed on.
    report(error ? error->code() : kYResultFail, response_, nullptr);
}

YSmartPtr<YHTTPRequest> YHTTPURLLoader::followRedirect(YHTTPConnection*, YHTTPRequest* proposed, YHTTPResponse*)
{
    return proposed;
}

void YHTTPURLLoader::report(YResult code, YHTTPResponse* response, YData* body)
{
    if (reported_ || cancelled_) return;
    reported_ = true;
    // The handlers may release the loader.
    YSmartPtr<YHTTPURLLoader> keep = this;
    didLoad.call(this, code, response, body);
}
