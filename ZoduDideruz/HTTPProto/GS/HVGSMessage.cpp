/*
 * Posts one request to the service, with a binary property list as its body if it has one, and
 * sorts the outcome into handler calls or reports to the session. send() opens a fresh connection
 * whose events collect the response and its bytes; readReply() reduces them to a status on which
 * didFinishLoading() acts. Transport errors go through failWithCode(), which tells the session
 * only when no handler takes the failure. When the session has expired, the message observes the
 * session's state and is sent again once it is connected.
 */
#include "ZoduDideruz/HTTPProto/GS/HVGSMessage.h"

#include "ZoduDideruz/HTTPProto/GS/HVGSConnection.h"
#include "ZoduDideruz/HTTPProto/GS/HVGSText.h"
#include "ZoduDideruz/HTTPProto/YMutableHTTPRequest.h"
#include "ZoduDideruz/SSLStream/YSSLStream.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YTime.h"

const YClassName HVGSMessage::kClassName = "HVGSMessage";

namespace {

constexpr const char* kHVGSMessageTag = "HVGSMessage";


// The kind decides how the session waits before it registers again: a bad reply counts as a server
// failure with 30 s or more, and a code not listed here as plain, retried after 5 s.
HVGSFailureKind failureKindOfCode(YResult code)
{
    switch (code) {
    case kYSSLErrorNegotiation:
    case kYSSLErrorChain:
    case kYSSLErrorSelfSigned:
        return kHVGSFailureTLS;
    case -700:
    case -701:
    case -702:
        return kHVGSFailureProxy;
    case kHVGSStatusBadReply:
        return kHVGSFailureServer;
    default:
        return kHVGSFailurePlain;
    }
}

} // namespace

HVGSMessage::HVGSMessage(HVGSConnection* session, const YURL* url, const YString* name, const YDictionary* body,
                         bool reportTimeout, const YString* userAgent)
    : session_(session), url_(const_cast<YURL*>(url)), received_(YMutableData::data()),
      name_(const_cast<YString*>(name)), body_(const_cast<YDictionary*>(body)), reportTimeout_(reportTimeout),
      userAgent_(const_cast<YString*>(userAgent))
{
}

HVGSMessage::~HVGSMessage()
{
    // Both calls take this object off the lists of others, which must not be left pointing to a
    // message that is gone.
    dropConnection();
    stopWaiting();
}

void* HVGSMessage::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YHTTPRequest> HVGSMessage::makeRequest() const
{
    YSmartPtr<YMutableHTTPRequest> request = YMutableHTTPRequest::requestWithURL(url_);
    request->setMethod(YStr("POST"));
    if (body_) {
        YSmartPtr<YData> encoded = YPropertyListWriter::binaryDataWithObject(body_);
        request->header()->setValueForKey("Content-Type", YStr("application/x-plist"));
        request->setBody(encoded);
    }
    if (userAgent_ && userAgent_->length() > 0) request->header()->setValueForKey("User-Agent", userAgent_);
    return request;
}

void HVGSMessage::send()
{
    // Also the way a message is repeated, so everything from the last attempt goes first. Bytes
    // left in received_ would otherwise stand in front of the new reply and spoil it.
    stopWaiting();
    // Monotonic seconds at the moment of sending. A good reply passes this value to
    // setSessionTime(), so the session's time is that of the request and not of the later reply.
    sendTime_ = static_cast<double>(YMonotonicMicroseconds()) / 1e6;
    received_->setLength(0);
    if (!url_) {
        failWithCode(kYResultFail);
        return;
    }
    response_ = nullptr;
    dropConnection();
    connection_ = YHTTPConnection::connectionWithRequest(makeRequest(), 0);
    if (!connection_) {
        failWithCode(kYResultFail);
        return;
    }
    if (timeout_ > 0) connection_->setTimeout(timeout_);
    if (session_ && session_->cookieManager()) connection_->setCookieManager(session_->cookieManager());
    // All targets are added before start(), so no event can pass unheard.
    connection_->didOpenSocket.addSynchronous(this, &HVGSMessage::didOpenSocket);
    connection_->didReceiveResponse.addSynchronous(this, &HVGSMessage::didReceiveResponse);
    connection_->didReceiveData.addSynchronous(this, &HVGSMessage::didReceiveData);
    connection_->didFinishLoading.addSynchronous(this, &HVGSMessage::didFinishLoading);
    connection_->didFailWithError.addSynchronous(this, &HVGSMessage::didFailWithError);
    connection_->didReceiveAuthenticationChallenge.addSynchronous(this,
                                                                  &HVGSMessage::didReceiveAuthenticationChallenge);
    connection_->start();
}

void HVGSMessage::cancel()
{
    dropConnection();
    stopWaiting();
}

void HVGSMessage::dropConnection()
{
    if (!connection_) return;
    // Moved out first, so connection_ is already null if cancelling leads back here. The local
    // pointer keeps the connection alive until the last target is removed.
    YSmartPtr<YHTTPConnection> connection = std::move(connection_);
    connection->cancel();
    connection->didOpenSocket.removeTarget(this);
    connection->didReceiveResponse.removeTarget(this);
    connection->didReceiveData.removeTarget(this);
    connection->didFinishLoading.removeTarget(this);
    connection->didFailWithError.removeTarget(this);
    connection->didReceiveAuthenticationChallenge.removeTarget(this);
}

void HVGSMessage::didOpenSocket(YHTTPConnection*, YSocket* socket)
{
    socket_ = socket;
}

void HVGSMessage::didReceiveResponse(YHTTPConnection*, YHTTPResponse* response)
{
    response_ = response;
}

void HVGSMessage::didReceiveData(YHTTPConnection*, YData* data)
{
    // The body may come in several pieces, so each is appended and nothing is parsed before the
    // loading has finished.
    if (data) received_->appendBytes(data->bytes(), data->length());
}

YResult HVGSMessage::readReply(int32_t httpStatus, const YData* body, YSmartPtr<YDictionary>* reply,
                               const char** missing)
{
    *missing = nullptr;
    if (httpStatus != 200 || !body || body->length() == 0) {
        *missing = "no data!";
        return kHVGSStatusBadReply;
    }
    YSmartPtr<YObject> root = YPropertyList::objectWithBinaryData(body);
    if (!root) {
        *missing = "no obj!";
        return kHVGSStatusBadReply;
    }
    YSmartPtr<YDictionary> dictionary = YCast<YDictionary>(root.get());
    if (!dictionary) {
        *missing = "no dict!";
        return kHVGSStatusBadReply;
    }
    *reply = dictionary;
    // A dictionary without a status number is a bad reply too, but *reply is set and *missing
    // stays null, so the caller can still pass the dictionary on.
    YSmartPtr<YNumber> status = dictionary->numberForKey(YStr("status"));
    return status ? status->intValue() : kHVGSStatusBadReply;
}

void HVGSMessage::didFinishLoading(YHTTPConnection*)
{
    // The handlers may release the message.
    YSmartPtr<HVGSMessage> keep = this;
    dropConnection();
    YSmartPtr<YDictionary> reply;
    const char* missing = nullptr;
    // Without a response the status passed is -1, which is not 200 and so ends as a bad reply.
    status_ = readReply(response_ ? response_->statusCode() : -1, received_, &reply, &missing);
    if (missing) {
        YLog(kHVGSMessageTag, this, kYLogLevelDebug, "%s", missing);
        YLogObject(kHVGSMessageTag, this, kYLogLevelInfo, response_);
    }
    if (status_ == kYResultOK) {
        if (session_) session_->setSessionTime(sendTime_);
        finishedHandlers.call(this, reply);
        return;
    }
    if (status_ == kHVGSStatusSessionExpired) {
        YLog(kHVGSMessageTag, this, kYLogLevelInfo, "session expired, waiting for GS to reconnect");
        // A session that is valid again is used at once, as there may be no further state change
        // to wake a waiting message.
        if (session_ && session_->checkSessionValidity()) send();
        else waitForSession();
        return;
    }
    if (status_ == kHVGSStatusUpgradeRequired) {
        if (session_) session_->upgradeRequired();
        return;
    }
    // Takes the remaining statuses of an HTTP 200 reply, including the bad-reply one. The reply is
    // null when the body was empty or no dictionary, so handlers must allow for that.
    if (!refusedHandlers.isEmpty() && response_ && response_->statusCode() == 200) {
        refusedHandlers.call(this, reply);
        return;
    }
    // The service did answer, so a positive status that nobody listens for ends here and does not
    // count as a lost connection.
    if (status_ > 0) return;
    if (status_ == kHVGSStatusBadReply) logBadReply();
    failWithCode(status_);
}

void HVGSMessage::logBadReply() const
{
    // Stays 0 when the header is missing; strtoll also gives 0 for text that does not begin with a
    // number.
    int64_t length = 0;
    if (response_ && response_->headers()) {
        YSmartPtr<YString> field = response_->headers()->valueForKey(YStr("Content-Length"));
        if (field && field->UTF8String()) length = std::strtoll(field->UTF8String(), nullptr, 10);
    }
    YLog(kHVGSMessageTag, this, kYLogLevelDebug, "bad message, status %d, length %d", response_ ? response_->statusCode() : -1,
         static_cast<int32_t>(length));
}

void HVGSMessage::didFailWithError(YHTTPConnection*, YError* error)
{
    YSmartPtr<HVGSMessage> keep = this;
    dropConnection();
    const YResult code = error ? error->code() : kYResultFail;
    YLog(kHVGSMessageTag, this, kYLogLevelDebug, "failed with error %d", code);
    status_ = code;
    failWithCode(code);
}

void HVGSMessage::didReceiveAuthenticationChallenge(YHTTPConnection*, YHTTPAuthChallenge* challenge)
{
    YSmartPtr<HVGSMessage> keep = this;
    // Stored before the handlers run, because they are given only the message. The connection
    // stays open for their answer.
    challenge_ = challenge;
    if (!loginRequestHandlers.isEmpty()) {
        loginRequestHandlers.call(this);
        return;
    }
    // Nobody can answer: the exchange would wait for ever, so it ends as a bad reply and the
    // session's failure handling runs.
    dropConnection();
    status_ = kHVGSStatusBadReply;
    failWithCode(kHVGSStatusBadReply);
}

void HVGSMessage::failWithCode(YResult code)
{
    YSmartPtr<HVGSMessage> keep = this;
    YLog(kHVGSMessageTag, this, kYLogLevelDebug, "didFailHTTPWithError msg [%s], err %s (%d).", HVGSUTF8Or(name_, ""),
         YResultMessage(code), code);
    // The first taker ends the matter: failure handlers, then the timeout handlers if the message
    // reports timeouts, then the session. A message with a failure handler therefore never
    // disconnects the session from here.
    if (!failedHandlers.isEmpty()) {
        failedHandlers.call(this, code);
        return;
    }
    if (code == kYResultTimeout && reportTimeout_) {
        timeoutHandlers.call(this);
        return;
    }
    YLog(kHVGSMessageTag, this, kYLogLevelInfo, "notifying disconnect %d", code);
    if (session_) session_->notifyDisconnect(failureKindOfCode(code));
}

void HVGSMessage::waitForSession()
{
    // A second registration would bring each state change twice, and without a session there is
    // nothing to observe.
    if (waiting_ || !session_) return;
    waiting_ = true;
    YNotificationCenter::defaultCenter()->addObserver(
        YMakeSelectorMethod(this, &HVGSMessage::connectionStateChanged).get(),
        YStr(kHVGSConnectionChangeStateNotification).get(), session_);
}

void HVGSMessage::stopWaiting()
{
    // The flag lets send(), cancel() and the destructor call this without knowing whether a wait
    // is on.
    if (!waiting_) return;
    waiting_ = false;
    YNotificationCenter::defaultCenter()->removeObserver(this, YStr(kHVGSConnectionChangeStateNotification).get(),
                                                         session_);
}

void HVGSMessage::connectionStateChanged(YNotification*)
{
    YSmartPtr<HVGSMessage> keep = this;
    // session_ needs no test here, since waitForSession() registers the observer only when there
    // is one.
    switch (session_->connectionState()) {
    case kHVGSConnectionStateConnected:
        YLog(kHVGSMessageTag, this, kYLogLevelDebug, "GS reconnected");
        stopWaiting();
        send();
        break;
    case kHVGSConnectionStateUpgradeRequired:
        YLog(kHVGSMessageTag, this, kYLogLevelDebug, "GS upgrade required");
        // The wait ends before the handlers run. A handler may send the message again and start a
        // new wait, which a later stopWaiting() would undo.
        stopWaiting();
        failedHandlers.call(this, kHVGSStatusUpgradeRequired);
        break;
    case kHVGSConnectionStateServerError:
        YLog(kHVGSMessageTag, this, kYLogLevelDebug, "GS server error");
        stopWaiting();
        // Called directly and not through failWithCode(), which without a handler would report a
        // disconnect to a session that is already in its error state.
        failedHandlers.call(this, kHVGSStatusServerError);
        break;
    // In other states, such as connecting, the outcome is still open and the message goes on
    // waiting.
    default:
        break;
    }
}
