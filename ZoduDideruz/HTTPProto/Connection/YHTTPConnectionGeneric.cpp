/*
 * Carries out a request as one or more exchanges of YHTTPSimpleConnection, following redirects and
 * answering digest challenges between them. The queue methods put an exchange's notices into
 * notices_, and deliverNotices takes them out on the main thread and hands them to the handle
 * methods. Those ignore notices of an exchange that is no longer exchange_, which is how
 * cancelling or replacing one takes effect at once. A redirect or challenge is recognised at the
 * response but acted on when that exchange finishes. noticeMutex_ guards the queue and
 * deliveryPosted_, and is not held while handlers run.
 */
#include "ZoduDideruz/HTTPProto/Connection/YHTTPConnectionGeneric.h"

#include "ZoduDideruz/HTTPProto/Connection/YHTTPBasicAuthChallenge.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cctype>
#include <mutex>
#include <string>

const YClassName YHTTPConnectionGeneric::kClassName = "YHTTPConnectionGeneric";

namespace {

const char* const kYHTTPConnectionGenericTag = "YHTTPConnection";

std::string utf8(const YString* value)
{
    return value ? value->UTF8String() : std::string();
}

// "name:" before any "/", "?" or "#": the text names its own scheme.
bool hasScheme(const std::string& location)
{
    if (location.empty() || !std::isalpha(static_cast<unsigned char>(location[0]))) return false;
    for (char c : location) {
        if (c == ':') return true;
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

YSmartPtr<YURL> urlWithPath(const YURL* base, const std::string& target)
{
    // The fragment goes first, so that a "?" inside it is not taken for a query. "/a?b=1#c" is cut
    // to "/a?b=1", then split into the path "/a" and the query "b=1".
    std::string path = target;
    const size_t fragment = path.find('#');
    if (fragment != std::string::npos) path.resize(fragment);
    YSmartPtr<YString> query;
    const size_t question = path.find('?');
    if (question != std::string::npos) {
        query = YStr(path.substr(question + 1).c_str());
        path.resize(question);
    }
    return YURL::URLWithComponents(base->scheme(), base->host(), base->port(), YStr(path.c_str()), query, nullptr,
                                   nullptr);
}

} // namespace

YHTTPConnectionGeneric::YHTTPConnectionGeneric() : cookieManager_(YHTTPCookieManager::sharedManager()) {}

YHTTPConnectionGeneric::~YHTTPConnectionGeneric()
{
    cancel();
}

void YHTTPConnectionGeneric::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YHTTPConnection::kClassName, &create, 1);
}

YObject* YHTTPConnectionGeneric::create()
{
    return new YHTTPConnectionGeneric;
}

void* YHTTPConnectionGeneric::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YHTTPConnection::cast(name);
}

void YHTTPConnectionGeneric::setRequest(const YHTTPRequest* request)
{
    // A copy: the answer to a challenge goes into its "Authorization" field, not the caller's.
    request_ = request ? YCast<YHTTPRequest>(request->copy().get()) : nullptr;
    baseURL_ = request ? request->URL() : nullptr;
}

void YHTTPConnectionGeneric::start()
{
    // A second start, or one after cancel, does nothing.
    if (started_ || cancelled_) return;
    started_ = true;
    startExchange(request_, keepAlive_);
}

void YHTTPConnectionGeneric::cancel()
{
    if (cancelled_) return;
    cancelled_ = true;
    // Done before noticeMutex_ is taken: the exchange's cancel waits for a notice being fired, and
    // that notice may itself be waiting for the mutex in queueNotice.
    if (exchange_) exchange_->cancel();
    exchange_ = nullptr;
    // Declared before the lock, so it is destroyed after the unlock: releasing the notices may run
    // destructors of exchanges and data, which should not happen under the mutex. A delivery
    // already posted finds the queue empty and just clears deliveryPosted_.
    std::deque<Notice> dropped;
    std::lock_guard<YMutexInline> lock(noticeMutex_);
    dropped.swap(notices_);
}

void YHTTPConnectionGeneric::setTimeout(double seconds)
{
    // Kept for the exchanges still to come and passed on to the one running now.
    timeout_ = seconds;
    if (exchange_) exchange_->setTimeout(seconds);
}

YSmartPtr<YHTTPRequest> YHTTPConnectionGeneric::request() const
{
    // The redirect target counts from the moment the caller has chosen it, though it becomes
    // request_ only when the redirect's own reply has ended.
    return redirecting_ && redirectRequest_ ? redirectRequest_ : request_;
}

void YHTTPConnectionGeneric::cancelAuthenticationChallenge(YHTTPAuthChallenge*)
{
    cancel();
}

void YHTTPConnectionGeneric::continueWithoutCredential(YHTTPAuthChallenge*)
{
    // Ignored unless a challenge is waiting, so one challenge gets one answer. The request is sent
    // again as it stands.
    if (cancelled_ || !awaitingAnswer_) return;
    awaitingAnswer_ = false;
    startExchange(request_, keepAlive_);
}

void YHTTPConnectionGeneric::useCredential(YHTTPCredential* credential, YHTTPAuthChallenge* challenge)
{
    if (cancelled_ || !awaitingAnswer_) return;
    awaitingAnswer_ = false;
    credential_ = credential;
    if (credentialStorage_ && credential && protectionSpace_)
        credentialStorage_->setCredential(credential, protectionSpace_);
    // When no answer can be computed, for instance for want of a password, the caller gets the
    // withheld 401 as an ordinary response, so the connection still ends with a notice.
    if (!answerChallenge(challenge, credential)) passOnChallengeResponse();
}

void YHTTPConnectionGeneric::startExchange(YHTTPRequest* request, bool keepAlive)
{
    // Each redirect or answer gets a fresh exchange, and the settings are handed to it again so
    // that it runs under the same ones as the first.
    YSmartPtr<YHTTPSimpleConnection> exchange = YMake<YHTTPSimpleConnection>(request, keepAlive);
    exchange->setTimeout(timeout_);
    exchange->setCookieManager(cookieManager_);
    exchange->setUseProxy(useProxy_);
    exchange->setValidatesCertificate(validatesCertificate_);
    // This object outlives every call of these: its destructor cancels the current exchange,
    // which waits for a notice being fired, and an earlier exchange fires nothing after its end.
    exchange->didOpenSocket.addSynchronous(this, &YHTTPConnectionGeneric::queueSocket);
    exchange->didReceiveResponse.addSynchronous(this, &YHTTPConnectionGeneric::queueResponse);
    exchange->didReceiveData.addSynchronous(this, &YHTTPConnectionGeneric::queueData);
    exchange->didFinishLoading.addSynchronous(this, &YHTTPConnectionGeneric::queueFinish);
    exchange->didFailWithError.addSynchronous(this, &YHTTPConnectionGeneric::queueFailure);
    // Set before the start, so that the new exchange's notices pass isCurrent and cancel can reach
    // it.
    exchange_ = exchange;
    exchange->start();
}

void YHTTPConnectionGeneric::queueSocket(YHTTPSimpleConnection* exchange, YSocket* socket)
{
    queueNotice(NoticeKind::socket, exchange, socket);
}

void YHTTPConnectionGeneric::queueResponse(YHTTPSimpleConnection* exchange, YHTTPResponse* response)
{
    queueNotice(NoticeKind::response, exchange, response, exchange && exchange->noticeFollowsAtOnce());
}

void YHTTPConnectionGeneric::queueData(YHTTPSimpleConnection* exchange, YData* data)
{
    queueNotice(NoticeKind::data, exchange, data, exchange && exchange->noticeFollowsAtOnce());
}

void YHTTPConnectionGeneric::queueFinish(YHTTPSimpleConnection* exchange)
{
    queueNotice(NoticeKind::finish, exchange, nullptr);
}

void YHTTPConnectionGeneric::queueFailure(YHTTPSimpleConnection* exchange, YError* error)
{
    queueNotice(NoticeKind::failure, exchange, error);
}

// Adds a notice and posts a delivery unless one is already on its way or another notice is sure to
// follow. For a small reply the socket, response and data may all be queued without a post; the
// finish then posts, and that single call delivers all four in order.
void YHTTPConnectionGeneric::queueNotice(NoticeKind kind, YHTTPSimpleConnection* exchange, YObject* argument,
                                         bool followsAtOnce)
{
    std::lock_guard<YMutexInline> lock(noticeMutex_);
    notices_.push_back(Notice{kind, exchange, argument});
    // The exchange follows its socket at once, without waiting, with the response or a failure,
    // whose post takes both: one hop instead of two. So does a response whose body was read
    // ahead whole, and a body's last piece, followed by its end: a small reply is one hop.
    if (deliveryPosted_ || kind == NoticeKind::socket || followsAtOnce) return;
    deliveryPosted_ = true;
    // Posted with the queue locked: a delivery running now cannot hand on this notice (an end,
    // after which the owner may let go of this object) before the post has taken its reference.
    // The posted call keeps this object alive until it has run; a dying one refuses it.
    YPerformOnMainThread(YMakeSelector(this, &YHTTPConnectionGeneric::deliverNotices), false);
}

// Empties the queue in order, one notice at a time. The mutex is held only while a notice is taken
// out, because its handler may cancel, start an exchange or run a loop, all of which can need the
// queue.
void YHTTPConnectionGeneric::deliverNotices()
{
    for (;;) {
        Notice notice;
        {
            std::lock_guard<YMutexInline> lock(noticeMutex_);
            if (notices_.empty()) {
                deliveryPosted_ = false;
                return;
            }
            notice = std::move(notices_.front());
            notices_.pop_front();
            // With nothing left, a notice raised while this one is handled posts a call of its
            // own, which a loop run inside the handler can serve.
            if (notices_.empty()) deliveryPosted_ = false;
        }
        deliver(notice);
    }
}

// The queue keeps arguments as plain objects; the kind, set by the queue method that added the
// notice, tells which type to cast back to.
void YHTTPConnectionGeneric::deliver(const Notice& notice)
{
    YHTTPSimpleConnection* exchange = notice.exchange.get();
    switch (notice.kind) {
    case NoticeKind::socket:
        handleSocket(exchange, YCastPtr<YSocket>(notice.argument.get()));
        break;
    case NoticeKind::response:
        handleResponse(exchange, YCastPtr<YHTTPResponse>(notice.argument.get()));
        break;
    case NoticeKind::data:
        handleData(exchange, YCastPtr<YData>(notice.argument.get()));
        break;
    case NoticeKind::finish:
        handleFinish(exchange);
        break;
    case NoticeKind::failure:
        handleError(exchange, YCastPtr<YError>(notice.argument.get()));
        break;
    }
}

// The notice holds a reference to its exchange, so a new exchange cannot turn up at the same
// address while an old notice is still queued.
bool YHTTPConnectionGeneric::isCurrent(const YHTTPSimpleConnection* exchange) const
{
    return !cancelled_ && exchange && exchange == exchange_.get();
}

void YHTTPConnectionGeneric::fail(YResult code)
{
    if (exchange_) exchange_->cancel();
    // Cleared before the callback, so that notices still queued from this exchange are dropped and
    // nothing follows the failure.
    exchange_ = nullptr;
    didFailWithError.call(this, YError::errorWithCode(code));
}

void YHTTPConnectionGeneric::handleSocket(YHTTPSimpleConnection* exchange, YSocket* socket)
{
    if (!isCurrent(exchange)) return;
    didOpenSocket.call(this, socket);
}

// Decides what becomes of the reply: followed as a redirect, held back as a challenge, or passed
// on. The flags set here steer handleData and handleFinish for the rest of the exchange, so they
// are reset for every response.
void YHTTPConnectionGeneric::handleResponse(YHTTPSimpleConnection* exchange, YHTTPResponse* response)
{
    if (!isCurrent(exchange)) return;
    redirecting_ = false;
    challenged_ = false;
    const int32_t status = response->statusCode();
    if (willSendRequest.isSet() && status >= 301 && status <= 303) {
        // beginRedirect may have run the caller's handler, so the exchange is checked again before
        // the response is passed on.
        if (beginRedirect(response) || !isCurrent(exchange)) return;
    } else if (status == 401 && !didReceiveAuthenticationChallenge.isEmpty() && isDigestChallenge(response)) {
        challenged_ = true;
        challengeResponse_ = response;
        // The 401 and its body are held back rather than reported; passOnChallengeResponse needs
        // both if no answer can be made.
        challengeBody_ = YMutableData::data();
        return;
    }
    didReceiveResponse.call(this, response);
}

// Returns true when the response is dealt with: a redirect is to be followed, the connection has
// failed, or the caller cancelled. False means the response goes to the caller as it is, either
// for want of a "Location" field or because the caller declined.
bool YHTTPConnectionGeneric::beginRedirect(YHTTPResponse* response)
{
    redirectRequest_ = nullptr;
    YSmartPtr<YString> location = response->headers()->valueForKey(YStr("location"));
    if (!location) return false;
    // Counted over the life of the connection. With a limit of 2, the third redirect would fail;
    // this is what ends a loop of pages pointing at each other.
    if (++redirectCount_ > kMaximumRedirects) {
        YLog(kYHTTPConnectionGenericTag, this, kYLogLevelInfo, "too many redirects (%d), failing", kMaximumRedirects);
        fail(kYResultFail);
        return true;
    }
    YSmartPtr<YURL> url = redirectURL(location);
    // A location that yields no URL gives an empty scheme and so fails the same test as "ftp".
    const std::string scheme = url ? utf8(url->scheme()) : std::string();
    if (scheme != "http" && scheme != "https") {
        YLog(kYHTTPConnectionGenericTag, this, kYLogLevelInfo, "redirect to a location that is no http or https URL, failing");
        fail(kYResultFail);
        return true;
    }
    YSmartPtr<YHTTPRequest> proposed = YMake<YHTTPRequest>(url, YStr("GET"), YStr("HTTP/1.1"), nullptr, nullptr);
    YSmartPtr<YHTTPRequest> chosen = willSendRequest.call(this, proposed, response);
    // The handler may have cancelled, in which case its answer no longer matters.
    if (cancelled_) return true;
    if (!chosen) return false;
    redirectRequest_ = chosen;
    redirecting_ = true;
    return true;
}

// A digest challenge lacking realm or nonce cannot be answered, so it is not treated as one and
// its 401 reaches the caller as a normal response.
bool YHTTPConnectionGeneric::isDigestChallenge(YHTTPResponse* response) const
{
    YSmartPtr<YString> field = response->headers()->valueForKey(YStr("www-authenticate"));
    if (!field || !field->hasPrefix(YStr("Digest"))) return false;
    YSmartPtr<YMutableDictionary> parameters = YHTTPDigestAuthChallenge::parseChallengeParameters(field);
    const bool noRealm = !parameters->objectForKey(YStr("realm"));
    const bool noNonce = !parameters->objectForKey(YStr("nonce"));
    if (noRealm || noNonce) {
        YLog(kYHTTPConnectionGenericTag, this, kYLogLevelDebug, "wrong www-Authenticate header (realm is null = %d, nonce is null = %d).",
             noRealm ? 1 : 0, noNonce ? 1 : 0);
        return false;
    }
    return true;
}

void YHTTPConnectionGeneric::handleData(YHTTPSimpleConnection* exchange, YData* data)
{
    // The body of a redirect being followed is read but not reported, since the caller has not
    // been given that response.
    if (!isCurrent(exchange) || redirecting_) return;
    if (challenged_) {
        challengeBody_->appendBytes(data->bytes(), data->length());
        return;
    }
    didReceiveData.call(this, data);
}

void YHTTPConnectionGeneric::handleFinish(YHTTPSimpleConnection* exchange)
{
    if (!isCurrent(exchange)) return;
    // The next exchange starts only now, when the old one has ended and will fire nothing more
    // into the queue. The redirect state is cleared first, because from here on request_ is the
    // target itself.
    if (redirecting_) {
        request_ = redirectRequest_;
        redirectRequest_ = nullptr;
        redirecting_ = false;
        startExchange(request_, keepAlive_);
        return;
    }
    if (challenged_) {
        handleAuthenticationChallenge();
        return;
    }
    // Cleared before the callback, so a cancel from inside the handler finds no exchange left to
    // stop.
    exchange_ = nullptr;
    didFinishLoading.call(this);
}

// Ends the connection in any state, even while a redirect's or challenge's body is being read; the
// response held back is then not reported.
void YHTTPConnectionGeneric::handleError(YHTTPSimpleConnection* exchange, YError* error)
{
    if (!isCurrent(exchange)) return;
    exchange_ = nullptr;
    didFailWithError.call(this, error);
}

// Runs when the 401 has been read to its end. A stored credential is tried first without asking;
// the caller is asked only if there is none or no answer can be made from it.
void YHTTPConnectionGeneric::handleAuthenticationChallenge()
{
    YSmartPtr<YString> field = challengeResponse_->headers()->valueForKey(YStr("www-authenticate"));
    // A second challenge after an answer: the credential was refused.
    if (credential_ && protectionSpace_ && credentialStorage_) {
        // Must come before the lookup below, which could otherwise find the refused credential
        // again and repeat the same answer without end. It also needs the old protectionSpace_,
        // which is replaced next.
        credentialStorage_->removeCredentials(protectionSpace_);
        credential_ = nullptr;
    }
    YSmartPtr<YURL> url = request_->URL();
    // Port 0 stands for a URL that names no port.
    protectionSpace_ = YMake<YHTTPProtectionSpace>(url->host(), url->port() ? url->port()->intValue() : 0,
                                                   url->scheme(), url->relativeString(), YStr("httpdigest"));
    YSmartPtr<YMutableDictionary> parameters = YHTTPDigestAuthChallenge::parseChallengeParameters(field);
    YSmartPtr<YHTTPDigestAuthChallenge> challenge = YMake<YHTTPDigestAuthChallenge>(
        protectionSpace_, parameters->stringForKey(YStr("realm")), parameters->stringForKey(YStr("qop")),
        parameters->stringForKey(YStr("nonce")), parameters->stringForKey(YStr("algorithm")));
    if (credentialStorage_) {
        if (YSmartPtr<YHTTPCredential> stored = credentialStorage_->firstCredentialForProtectionSpace(protectionSpace_)) {
            // Remembered so that another 401 shows this credential was refused.
            credential_ = stored;
            if (answerChallenge(challenge, stored)) return;
        }
    }
    // Set before the call, because the handler may answer from inside it, and an answer is ignored
    // while this is false.
    awaitingAnswer_ = true;
    didReceiveAuthenticationChallenge.call(this, challenge);
}

// Computes the "Authorization" value for the challenge's scheme and sends the request again with
// it. False means that nothing was sent and the caller of this method must end or continue the
// connection some other way.
bool YHTTPConnectionGeneric::answerChallenge(YHTTPAuthChallenge* challenge, YHTTPCredential* credential)
{
    YSmartPtr<YString> value;
    YResult result = kYResultFail;
    if (auto* digest = YCastPtr<YHTTPDigestAuthChallenge>(challenge))
        result = digest->authorizationHeader(request_->method(), request_->URL()->relativeString(), credential, &value);
    else if (auto* basic = YCastPtr<YHTTPBasicAuthChallenge>(challenge))
        result = basic->authorizationHeader(credential, &value);
    if (result < 0 || !value) return false;
    request_->header()->setValueForKey("Authorization", value);
    startExchange(request_, keepAlive_);
    return true;
}

// Replays the withheld 401 as if it had just arrived: response, body if not empty, then finish.
void YHTTPConnectionGeneric::passOnChallengeResponse()
{
    challenged_ = false;
    exchange_ = nullptr;
    // Held locally, as a handler may change or release the members while these are in use.
    // Handlers may also cancel, hence the check after each call, since no notice may follow a
    // cancel.
    YSmartPtr<YHTTPResponse> response = challengeResponse_;
    YSmartPtr<YMutableData> body = challengeBody_;
    didReceiveResponse.call(this, response);
    if (cancelled_) return;
    if (body && body->length() > 0) didReceiveData.call(this, body);
    if (cancelled_) return;
    didFinishLoading.call(this);
}

YSmartPtr<YURL> YHTTPConnectionGeneric::redirectURL(const YString* location) const
{
    const std::string target = utf8(location);
    if (target.empty() || !baseURL_) return nullptr;
    if (hasScheme(target)) return YURL::URLWithString(location);
    if (target[0] == '/') return urlWithPath(baseURL_, target);
    std::string path = utf8(baseURL_->path());
    // Keeps the base path up to its last "/": base "/a/b.html" and location "c?x=1" give "/a/" and
    // then "/a/c?x=1". A base without a path counts as "/".
    if (path.empty() || path.back() != '/') {
        const size_t slash = path.rfind('/');
        path = slash == std::string::npos ? std::string("/") : path.substr(0, slash + 1);
    }
    return urlWithPath(baseURL_, path + target);
}
