/*
 * Sends one JSON-style POST over a connection and reports its outcome through finishedHandlers.
 * The host chosen at construction decides which headers carry the argument and where the status
 * comes from. Sending drops any earlier exchange, clears its response and bytes, then listens to a
 * new connection; response and data callbacks gather the reply until the finish or failure
 * callback ends it. Both endings first detach from the connection, then call the handlers while
 * holding a reference to the message. Status and code are separate results, so a caller has to
 * look at both.
 */
#include "ZoduDideruz/HTTPProto/CloudStorage/YHTTPJSONMessage.h"

#include "ZoduDideruz/HTTPProto/YMutableHTTPRequest.h"
#include "ZoduDideruz/JSON/YJSON.h"

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YPropertyList.h"

const YClassName YHTTPJSONMessage::kClassName = "YHTTPJSONMessage";

namespace {

constexpr const char* kYHTTPJSONMessageTag = "YHTTPJSONMessage";

YSmartPtr<YString> jsonMessageText(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

// A substring match that ignores case, so "api.dropbox.test" counts. A missing URL or host gives
// false and therefore selects the product form.
bool hostNamesDropbox(const YURL* url)
{
    YSmartPtr<YString> host = url ? url->host() : nullptr;
    if (!host) return false;
    return host->rangeOfStringWithOptions(jsonMessageText("dropbox"), kYStringCaseInsensitive).location !=
           static_cast<uint64_t>(YNotFound);
}

} // namespace

YHTTPJSONMessage::YHTTPJSONMessage(const YString* endpoint, YObject* argument, const YString* bearerToken,
                                   YHTTPJSONMessageKind kind)
    : url_(endpoint ? YURL::URLWithString(endpoint) : nullptr), received_(YMutableData::data()),
      argument_(argument), bearerToken_(const_cast<YString*>(bearerToken)), kind_(kind)
{
    // Set in the body because productCloud_ is declared before url_: in the initializer list it
    // would be computed from a URL not yet constructed.
    productCloud_ = !hostNamesDropbox(url_);
}

YHTTPJSONMessage::~YHTTPJSONMessage()
{
    dropConnection();
}

void* YHTTPJSONMessage::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YHTTPRequest> YHTTPJSONMessage::makeRequest() const
{
    YSmartPtr<YMutableHTTPRequest> request = YMutableHTTPRequest::requestWithURL(url_);
    request->setMethod(jsonMessageText("POST"));
    YSmartPtr<YHTTPHeader> header = request->header();
    if (bearerToken_)
        header->setValueForKey("Authorization", YString::stringWithFormat("Bearer %s", bearerToken_->UTF8String()));
    // The argument is always valid JSON text: with no object, or one that cannot be written as
    // JSON, the literal null is sent.
    YSmartPtr<YString> json = argument_ ? YJSON::stringWithObject(argument_) : jsonMessageText("null");
    if (!json) json = jsonMessageText("null");
    // Only this kind puts the argument in the body. Returning here means that upload bytes set on
    // an RPC message are ignored.
    if (kind_ == kYHTTPJSONMessageKindRPC) {
        header->setValueForKey("Content-Type", jsonMessageText("application/json"));
        request->setBody(json->dataUsingEncoding(kYStringEncodingUTF8));
        return request;
    }
    if (productCloud_) {
        header->setValueForKey("Arg-Type", jsonMessageText("application/json"));
        header->setValueForKey("Halvane-API-Arg", json);
    } else {
        header->setValueForKey("Dropbox-API-Arg", json);
    }
    // Without upload bytes neither a body nor a Content-Type is set, which covers downloads as
    // well as an upload that was given nothing.
    if (bodyData_) {
        header->setValueForKey("Content-Type", jsonMessageText("application/octet-stream"));
        request->setBody(bodyData_);
    }
    return request;
}

void YHTTPJSONMessage::send()
{
    // Makes a message reusable: a second send abandons the exchange under way, and its callbacks
    // can no longer reach the state cleared below.
    dropConnection();
    // Empties the buffer in place, so data obtained earlier from receivedData() is cleared too;
    // copy it before sending again.
    received_->setLength(0);
    response_ = nullptr;
    connection_ = url_ ? YHTTPConnection::connectionWithRequest(makeRequest(), 0) : nullptr;
    if (!connection_) {
        // Reported like a failed exchange, after the caller's send has returned.
        YSmartPtr<YHTTPJSONMessage> keep = this;
        finish(nullptr, kYHTTPJSONStatusOther, kYResultFail);
        return;
    }
    if (timeout_ > 0) connection_->setTimeout(timeout_);
    if (cookies_) connection_->setCookieManager(cookies_);
    // All listeners are attached before start(), so no event of the exchange can be missed. Each
    // one added here needs its counterpart in dropConnection.
    connection_->didOpenSocket.addSynchronous(this, &YHTTPJSONMessage::didOpenSocket);
    connection_->didReceiveResponse.addSynchronous(this, &YHTTPJSONMessage::didReceiveResponse);
    connection_->didReceiveData.addSynchronous(this, &YHTTPJSONMessage::didReceiveData);
    connection_->didFinishLoading.addSynchronous(this, &YHTTPJSONMessage::didFinishLoading);
    connection_->didFailWithError.addSynchronous(this, &YHTTPJSONMessage::didFailWithError);
    connection_->start();
}

void YHTTPJSONMessage::cancel()
{
    dropConnection();
}

void YHTTPJSONMessage::dropConnection()
{
    if (!connection_) return;
    // The member is emptied before the connection is cancelled, so a nested call returns at once,
    // and the local reference keeps the connection alive until its listeners are removed.
    YSmartPtr<YHTTPConnection> connection = std::move(connection_);
    connection->cancel();
    connection->didOpenSocket.removeTarget(this);
    connection->didReceiveResponse.removeTarget(this);
    connection->didReceiveData.removeTarget(this);
    connection->didFinishLoading.removeTarget(this);
    connection->didFailWithError.removeTarget(this);
}

void YHTTPJSONMessage::didOpenSocket(YHTTPConnection*, YSocket*) {}

void YHTTPJSONMessage::didReceiveResponse(YHTTPConnection*, YHTTPResponse* response)
{
    response_ = response;
}

void YHTTPJSONMessage::didReceiveData(YHTTPConnection*, YData* data)
{
    // Chunks are appended in order of arrival; nothing is parsed before the exchange has finished.
    if (data) received_->appendBytes(data->bytes(), data->length());
}

YResult YHTTPJSONMessage::readResult(YHTTPJSONMessageKind kind, const YHTTPResponse* response, const YData* body,
                                     bool productCloud, YSmartPtr<YObject>* result)
{
    *result = nullptr;
    YSmartPtr<YHTTPHeader> header = response ? response->headers() : nullptr;
    // For a download the body is the file itself, so the result comes from a header. A reply
    // without that header is a success with a null result.
    if (kind != kYHTTPJSONMessageKindUpload && kind != kYHTTPJSONMessageKindRPC) {
        YSmartPtr<YString> value = header ? header->valueForKey(jsonMessageText(
                                                productCloud ? "halvane-api-result" : "dropbox-api-result"))
                                          : nullptr;
        return value ? YJSON::parse(value, result) : kYResultOK;
    }
    YSmartPtr<YString> type = header ? header->valueForKey(jsonMessageText("Content-Type")) : nullptr;
    // An untyped body is handed over as raw bytes, in a copy that a later send cannot clear.
    if (!type) {
        *result = body ? YData::dataWithBytes(body->bytes(), body->length()) : YMutableData::data();
        return kYResultOK;
    }
    // The types are compared whole. "application/json; charset=utf-8" does not match and its body
    // falls through to the text case at the end.
    if (type->isEqualToString(jsonMessageText("application/json")))
        return YJSON::parse(body ? YString::stringWithData(body, kYStringEncodingUTF8) : nullptr, result);
    if (type->isEqualToString(jsonMessageText("application/x-plist")) ||
        type->isEqualToString(jsonMessageText("application/plist"))) {
        // The code stays OK whatever the property list holds, so a caller must test the result for
        // null.
        if (body) *result = YPropertyList::objectWithBinaryData(body);
        return kYResultOK;
    }
    YSmartPtr<YString> text = body ? YString::stringWithData(body, kYStringEncodingUTF8) : nullptr;
    *result = text ? text : jsonMessageText("");
    return kYResultOK;
}

int32_t YHTTPJSONMessage::dropboxStatus(int32_t httpCode)
{
    switch (httpCode) {
    case 200:
        return 0;
    case 400:
        return kYHTTPJSONStatusBadRequest;
    case 401:
        return kYHTTPJSONStatusUnauthorized;
    default:
        YLog(kYHTTPJSONMessageTag, nullptr, kYLogLevelDebug, "Unknown http response %d", httpCode);
        return kYHTTPJSONStatusOther;
    }
}

int32_t YHTTPJSONMessage::productStatus(const YObject* result)
{
    YSmartPtr<YDictionary> dictionary = YCast<YDictionary>(result);
    // A result that is no dictionary, or has no numeric "status", counts as 0. Replies that merely
    // describe a file therefore pass as successful.
    YSmartPtr<YNumber> status = dictionary ? dictionary->numberForKey(jsonMessageText("status")) : nullptr;
    return status ? status->intValue() : 0;
}

void YHTTPJSONMessage::didFinishLoading(YHTTPConnection*)
{
    // A handler may release the last outside reference to this message; the local one keeps it
    // alive until finish returns.
    YSmartPtr<YHTTPJSONMessage> keep = this;
    dropConnection();
    YSmartPtr<YObject> result;
    const YResult code = readResult(kind_, response_, received_, productCloud_, &result);
    // The two forms use different sources: a product reply with HTTP 500 and no "status" gives 0,
    // while a Dropbox one gives -600. A Dropbox exchange without a response is looked up as code 0
    // and also gives -600.
    const int32_t status =
        productCloud_ ? productStatus(result) : dropboxStatus(response_ ? response_->statusCode() : 0);
    finish(result, status, code);
}

void YHTTPJSONMessage::didFailWithError(YHTTPConnection*, YError* error)
{
    YSmartPtr<YHTTPJSONMessage> keep = this;
    dropConnection();
    // Handlers are promised a negative code on failure, so a missing error or one with a code of 0
    // or above is replaced by the general failure.
    const YResult code = error && error->code() < 0 ? error->code() : kYResultFail;
    YLog(kYHTTPJSONMessageTag, this, kYLogLevelDebug, "failed with error %d", code);
    // A response that arrived before the failure still supplies the status: a transfer cut off
    // after a 200 reports status 0 with a negative code.
    finish(nullptr, response_ ? dropboxStatus(response_->statusCode()) : kYHTTPJSONStatusOther, code);
}

void YHTTPJSONMessage::finish(YObject* result, int32_t status, YResult code)
{
    finishedHandlers.call(this, result, status, code);
}
