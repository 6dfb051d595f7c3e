#include "ZoduDideruz/HTTPProto/GS/HVGSConnection.h"

#include "ZoduDideruz/AppServices/YDeviceInfo.h"
#include "ZoduDideruz/Digest/YMD5.h"
#include "ZoduDideruz/HTTPProto/GS/HVGSText.h"
#include "ZoduDideruz/HTTPProto/YHTTPCookieManager.h"
#include "ZoduDideruz/HTTPProto/YMutableHTTPRequest.h"
#include "ZoduDideruz/JSON/YJSON.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YTime.h"

#include <algorithm>
#include <strings.h>

const YClassName HVGSConnection::kClassName = "HVGSConnection";

namespace {

constexpr const char* kHVGSConnectionTag = "HVGSConnection";
constexpr double kSessionValidity = 30.0;
constexpr double kTokenRefreshTimeout = 60.0;


bool isEmpty(const YString* value)
{
    return !value || value->length() == 0;
}

bool isNamed(const YString* value, const char* name)
{
    return value && value->UTF8String() && std::strcmp(value->UTF8String(), name) == 0;
}

void setIfPresent(YMutableDictionary* body, YObject* value, const char* key)
{
    if (value) body->setObjectForKey(value, YStr(key).get());
}

} // namespace

HVGSConnection::HVGSConnection() : HVGSConnection(YNetworkReachability::create().get(), nullptr) {}

HVGSConnection::HVGSConnection(YNetworkReachability* watcher, YHTTPCookieManager* cookies)
    : reachability_(watcher), cookies_(cookies ? cookies : YHTTPCookieManager::sharedManager().get())
{
    if (reachability_) reachability_->onReachabilityChanged.addSynchronous(this, &HVGSConnection::reachabilityChanged);
}

HVGSConnection::~HVGSConnection()
{
    stop();
    if (reachability_) {
        reachability_->onReachabilityChanged.removeTarget(this);
        reachability_->stop();
    }
}

void* HVGSConnection::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YObject* HVGSConnection::create() { return new HVGSConnection; }

void HVGSConnection::registerClass()
{
    YClassFactory::sharedFactory()->registerClass(kClassName, create);
}

YSmartPtr<HVGSConnection> HVGSConnection::sharedConnection()
{
    return YCast<HVGSConnection>(YClassFactory::sharedFactory()->sharedInstance(true, kClassName).get());
}

double HVGSConnection::now()
{
    return static_cast<double>(YMonotonicMicroseconds()) / 1e6;
}

bool HVGSConnection::isSecureAddress(const YURL* url)
{
    const char* scheme = url && url->scheme() ? url->scheme()->UTF8String() : nullptr;
    return scheme && strcasecmp(scheme, "https") == 0 && !isEmpty(url->host());
}

YResult HVGSConnection::setServiceURL(const YURL* url, const YString* productID, const YString* userAgentName,
                                      const YString* productVersion, int32_t clientKind,
                                      const YDictionary* extraEntries)
{
    // Only TLS: the register body carries the password hash and the tokens, and every request
    // the session id.
    if (!isSecureAddress(url)) {
        YLog(kHVGSConnectionTag, this, kYLogLevelDebug, "bad GS url");
        return kYResultFail;
    }
    serviceURL_ = const_cast<YURL*>(url);
    client_.setProduct(productID, userAgentName, productVersion, clientKind, extraEntries);
    YLog(kHVGSConnectionTag, this, kYLogLevelDebug, "primary URL: [%s].", HVGSUTF8Or(url->description(), "NULL"));
    if (reachability_) {
        reachability_->stop();
        reachability_->watchHost(url->host());
    }
    return kYResultOK;
}

YSmartPtr<YString> HVGSConnection::userAgent() const
{
    return client_.userAgent();
}

bool HVGSConnection::mayReconnect() const
{
    return state_ == kHVGSConnectionStateNoConnection || state_ == kHVGSConnectionStateServerError ||
           state_ == kHVGSConnectionStateSSLError || state_ == kHVGSConnectionStateProxyError;
}

void HVGSConnection::start()
{
    if (serviceURL_ && mayReconnect()) sendRegister();
}

void HVGSConnection::stop()
{
    cancelPending();
    reconnect_.cancel();
    registerAsked_ = false;
    running_ = false;
    state_ = kHVGSConnectionStateNoConnection;
}

void HVGSConnection::cancelPending()
{
    for (YSmartPtr<HVGSMessage>* message : {&registerMessage_, &pushTokenMessage_, &logoutMessage_}) {
        if (*message) (*message)->cancel();
        *message = nullptr;
    }
    if (tokenLoader_) tokenLoader_->cancel();
    tokenLoader_ = nullptr;
    if (codeLoader_) codeLoader_->cancel();
    codeLoader_ = nullptr;
    codeCompletion_ = nullptr;
}

void HVGSConnection::setState(HVGSConnectionState state, HVGSLoginState loginState)
{
    if (state == state_ && loginState == loginState_) return;
    state_ = state;
    loginState_ = loginState;
    YLog(kHVGSConnectionTag, this, kYLogLevelDebug, "state %s, login %s", HVGSUTF8Or(YStr(connectionStateName()), "?"),
         HVGSUTF8Or(YStr(this->loginStateName()), "?"));
    YSmartPtr<HVGSConnection> keep = this;
    YNotificationCenter::defaultCenter()->postNotificationName(YStr(kHVGSConnectionChangeStateNotification), this,
                                                               nullptr);
}

const char* HVGSConnection::nameOfConnectionState(HVGSConnectionState state)
{
    static const char* const names[] = {"NoConnection", "Connecting", "Connected", "UpgradeRequired",
                                        "ServerError",  "SSLError",   "ProxyError"};
    return state >= 0 && state < 7 ? names[state] : nullptr;
}

const char* HVGSConnection::nameOfLoginState(HVGSLoginState state)
{
    static const char* const names[] = {"NoLogin", "WrongLogin", "LoggingIn", "LoggedIn", "LoggingOut"};
    return state >= 0 && state < 5 ? names[state] : nullptr;
}

const char* HVGSConnection::connectionStateName() const { return nameOfConnectionState(state_); }

const char* HVGSConnection::loginStateName() const { return nameOfLoginState(loginState_); }

void HVGSConnection::setLogin(const YString* login, const YString* passwordHash)
{
    credentials_.setLogin(login);
    if (isEmpty(passwordHash)) return;
    credentials_.setPasswordHash(passwordHash);
    if (running_) sendRegister();
}

void HVGSConnection::setLoginAndPassword(const YString* login, const YString* password)
{
    if (isEmpty(password)) {
        credentials_.setLogin(login);
        return;
    }
    setLogin(login, YMD5::hexDigestOfString(password, false).get());
}

void HVGSConnection::setAccessTokens(const YString* accessToken, const YString* refreshToken)
{
    credentials_.setTokens(const_cast<YString*>(accessToken), const_cast<YString*>(refreshToken));
    if (running_) sendRegister();
}

void HVGSConnection::setACLAndPermissions(const YArray* acl, const YDictionary* permissions)
{
    access_.setACLAndPermissions(acl, permissions);
    if (running_) sendRegister();
}

void HVGSConnection::setPushToken(YObject* token, uint64_t notificationTypes)
{
    pushToken_.set(token, notificationTypes);
    sendPushToken();
}

void HVGSConnection::sendRegister()
{
    running_ = true;
    setState(kHVGSConnectionStateConnecting, credentials_.hasCredentials() ? kHVGSLoginStateLoggingIn : kHVGSLoginStateNoLogin);
    failed_ = false;
    YLog(kHVGSConnectionTag, this, kYLogLevelDebug, "sending client register message");
    YSmartPtr<YMutableDictionary> body = registerBody();
    registerMessage_ = sendSessionMessage("register", body);
}

YSmartPtr<YMutableDictionary> HVGSConnection::registerBody()
{
    YSmartPtr<YMutableDictionary> body = YMutableDictionary::dictionary();
    YSmartPtr<YDeviceInfo> info = YDeviceInfo::sharedInfo();
    YSmartPtr<YString> hostName = info ? info->localHostName() : nullptr;
    body->setObjectForKey(hostName ? hostName.get() : YStr("<unknown>").get(), YStr("machinename").get());
    YSmartPtr<YString> hardware = info ? info->deviceUID() : nullptr;
    YSmartPtr<YString> software;
    if (info) software = client_.clientKind() == 2 ? info->uniqueDeviceUID() : info->softwareDeviceUID();
    setIfPresent(body, hardware, "deviceuid");
    if (software && !(hardware && hardware->isEqualToString(software))) setIfPresent(body, software, "deviceuidsw");
    YLog(kHVGSConnectionTag, this, kYLogLevelDebug, "devUID %s, sw %s", HVGSUTF8Or(hardware, "(null)"), HVGSUTF8Or(software, "(null)"));
    if (info) setIfPresent(body, info->infoDictionary(), "deviceinfodict");
    setIfPresent(body, client_.productID(), "product_id");
    setIfPresent(body, client_.productVersion(), "product_version");
    credentials_.addTo(body);
    access_.addTo(body);
    if (YSmartPtr<YDictionary> extra = client_.extraEntries()) {
        YSmartPtr<YArray> keys = extra->allKeys();
        for (uint64_t i = 0; keys && i < keys->count(); ++i) {
            YObject* key = keys->objectAtIndex(i);
            body->setObjectForKey(extra->objectForKey(key), key);
        }
    }
    return body;
}

YSmartPtr<HVGSMessage> HVGSConnection::newMessage(const YString* name, const YDictionary* body, bool reportTimeout)
{
    YSmartPtr<YURL> url;
    if (serviceURL_) {
        YSmartPtr<YMutableString> path = YMutableString::string();
        YSmartPtr<YString> base = serviceURL_->path();
        path->appendString(isEmpty(base) ? YStr("/").get() : base.get());
        if (!path->hasSuffix(YStr("/"))) path->appendFormat("/");
        if (name) path->appendString(name);
        url = YURL::URLWithComponents(serviceURL_->scheme(), serviceURL_->host(), serviceURL_->port(), path, nullptr,
                                      nullptr, nullptr);
    }
    YSmartPtr<YString> agent = client_.hasUserAgent() ? userAgent() : nullptr;
    return YMake<HVGSMessage>(this, url, name, body, reportTimeout, agent);
}

YSmartPtr<HVGSMessage> HVGSConnection::sendSessionMessage(const char* name, const YDictionary* body)
{
    YSmartPtr<HVGSMessage> message = newMessage(YStr(name), body, false);
    message->finishedHandlers.addSynchronous(this, &HVGSConnection::sessionMessageFinished);
    message->send();
    return message;
}

void HVGSConnection::sessionMessageFinished(HVGSMessage* message, YDictionary* reply)
{
    reconnect_.reset();
    YLog(kHVGSConnectionTag, this, kYLogLevelDebug, "httpfinish: %s", HVGSUTF8Or(message->name(), ""));
    if (isNamed(message->name(), "register")) {
        registerFinished(reply);
    } else if (isNamed(message->name(), "logout")) {
        YLog(kHVGSConnectionTag, this, kYLogLevelDebug, "logged out");
        setState(kHVGSConnectionStateNoConnection, kHVGSLoginStateNoLogin);
        if (serviceURL_) sendRegister();
    }
}

void HVGSConnection::registerFinished(YDictionary* reply)
{
    YSmartPtr<YString> machineUID = reply->stringForKey(YStr("machineuid"));
    if (machineUID) YLog(kHVGSConnectionTag, this, kYLogLevelInfo, "Computer ID: %s", HVGSUTF8Or(machineUID, ""));
    client_.setMachine(machineUID, reply->stringForKey(YStr("machine_name")));
    sessionID_ = nullptr;
    sessionTime_ = 0;
    loginStatus_ = nullptr;
    access_.forgetACL();
    if (!readSessionID()) {
        YLog(kHVGSConnectionTag, this, kYLogLevelDebug, "no session id");
        notifyDisconnect(kHVGSFailureServer);
        return;
    }
    loginStatus_ = reply->numberForKey(YStr("login_status"));
    YSmartPtr<YDictionary> validatedACL = reply->dictionaryForKey(YStr("validated_acl"));
    access_.setValidatedACL(validatedACL);
    YLog(kHVGSConnectionTag, this, kYLogLevelDebug, "validated acl %s", HVGSUTF8Or(validatedACL ? validatedACL->description() : nullptr, "NULL"));
    YSmartPtr<YDictionary> hubInfo = reply->dictionaryForKey(YStr("hub_info"));
    access_.setHubInfo(hubInfo);
    YLog(kHVGSConnectionTag, this, kYLogLevelDebug, "hub info: %s.", HVGSUTF8Or(hubInfo ? hubInfo->description() : nullptr, "NULL"));
    credentials_.setAccountInfo(reply->dictionaryForKey(YStr("token_info")), reply->dictionaryForKey(YStr("user_info")));
    applyLoginStatus();
    sendPushToken();
}

bool HVGSConnection::readSessionID()
{
    YSmartPtr<YHTTPCookie> cookie = cookies_->cookieForHostAndPath(serviceURL_->host(), YStr("/"));
    YSmartPtr<YString> id = cookie && cookie->values() ? cookie->values()->stringForKey(YStr("sessionid")) : nullptr;
    if (isEmpty(id)) return false;
    sessionID_ = id;
    sessionTime_ = now();
    // The id is a credential: only that one came is written down.
    YLog(kHVGSConnectionTag, this, kYLogLevelDebug, "session id received");
    return true;
}

void HVGSConnection::applyLoginStatus()
{
    if (!loginStatus_) {
        setState(kHVGSConnectionStateConnected, kHVGSLoginStateNoLogin);
    } else if (loginStatus_->intValue() == 1) {
        setState(kHVGSConnectionStateConnected, kHVGSLoginStateLoggedIn);
    } else if (credentials_.canRefresh()) {
        credentials_.expireAccessToken();
        YLog(kHVGSConnectionTag, this, kYLogLevelDebug, "access token expired, trying to refresh");
        refreshAccessToken();
    } else {
        setState(kHVGSConnectionStateConnected,
                 credentials_.expiredAccessToken() ? kHVGSLoginStateWrongLogin : kHVGSLoginStateNoLogin);
    }
}

void HVGSConnection::refreshAccessToken()
{
    YSmartPtr<YString> address = credentials_.tokenAddress();
    YSmartPtr<YMutableDictionary> query = YMutableDictionary::dictionary();
    setIfPresent(query, client_.productID(), "client_id");
    setIfPresent(query, credentials_.expiredAccessToken(), "access_token");
    setIfPresent(query, credentials_.refreshToken(), "refresh_token");
    query->setObjectForKey(YStr("refresh_token"), YStr("grant_type").get());
    YSmartPtr<YURL> url;
    if (!isEmpty(address))
        url = YURL::URLWithString(YString::stringWithFormat("%s?%s", HVGSUTF8Or(address, ""),
                                                            HVGSUTF8Or(YURL::queryStringFromDictionary(query), "")));
    if (url && !isSecureAddress(url)) {
        // The query carries both tokens: they go nowhere but over TLS, whatever the reply said.
        YLog(kHVGSConnectionTag, this, kYLogLevelWarn, "the token address is not https, not refreshing");
        url = nullptr;
    }
    if (!url) {
        // Nowhere to refresh at: like a refresh that got no usable reply.
        YLog(kHVGSConnectionTag, this, kYLogLevelDebug, "no token address");
        notifyDisconnect(kHVGSFailurePlain);
        return;
    }
    if (tokenLoader_) tokenLoader_->cancel();
    tokenLoader_ = YHTTPURLLoader::loaderWithRequest(YHTTPRequest::requestWithURL(url, YStr("GET")));
    tokenLoader_->didLoad.addSynchronous(this, &HVGSConnection::tokenLoaded);
    tokenLoader_->start(kTokenRefreshTimeout);
}

YResult HVGSConnection::readTokenReply(YResult code, const YHTTPResponse* response, const YData* body,
                                       YSmartPtr<YDictionary>* reply)
{
    if (code != kYResultOK || !response || response->statusCode() != 200 || !body || body->length() == 0)
        return kYResultFail;
    YSmartPtr<YString> json = YString::stringWithData(body, kYStringEncodingUTF8);
    YSmartPtr<YObject> root;
    if (!json || YJSON::parse(json, &root) != kYResultOK) return kYResultFail;
    *reply = YCast<YDictionary>(root.get());
    return *reply ? kYResultOK : kYResultFail;
}

void HVGSConnection::tokenLoaded(YHTTPURLLoader*, YResult code, YHTTPResponse* response, YData* body)
{
    YSmartPtr<HVGSConnection> keep = this;
    tokenLoader_ = nullptr;
    YSmartPtr<YDictionary> reply;
    if (readTokenReply(code, response, body, &reply) != kYResultOK) {
        YLog(kHVGSConnectionTag, this, kYLogLevelDebug, "token refresh failed, %d", code);
        notifyDisconnect(kHVGSFailurePlain);
        return;
    }
    YSmartPtr<YNumber> status = reply->numberForKey(YStr("status"));
    if (!status || status->intValue() != 0) {
        YLog(kHVGSConnectionTag, this, kYLogLevelDebug, "token refresh refused");
        setState(kHVGSConnectionStateConnected, kHVGSLoginStateWrongLogin);
        return;
    }
    credentials_.setTokens(reply->stringForKey(YStr("access_token")), reply->stringForKey(YStr("refresh_token")));
    tokenChangeListeners.call();
    sendRegister();
}

YResult HVGSConnection::exchangeAuthorizationCode(const YString* code, const YString* verifier,
                                                  const YString* redirectURI, CodeExchangeCompletion completion)
{
    YSmartPtr<YString> address = credentials_.tokenAddress();
    YSmartPtr<YURL> url = isEmpty(address) ? nullptr : YURL::URLWithString(address);
    if (!url || isEmpty(code)) {
        YLog(kHVGSConnectionTag, this, kYLogLevelDebug, "no token address for the code exchange");
        return kYResultFail;
    }
    YSmartPtr<YMutableDictionary> form = YMutableDictionary::dictionary();
    form->setObjectForKey(YStr("authorization_code"), YStr("grant_type").get());
    setIfPresent(form, const_cast<YString*>(code), "code");
    setIfPresent(form, const_cast<YString*>(redirectURI), "redirect_uri");
    setIfPresent(form, client_.productID(), "client_id");
    setIfPresent(form, const_cast<YString*>(verifier), "code_verifier");
    YSmartPtr<YMutableHTTPRequest> request = YMutableHTTPRequest::requestWithURL(url);
    request->setMethod(YStr("POST"));
    request->header()->setValueForKey("Content-Type", YStr("application/x-www-form-urlencoded"));
    if (client_.hasUserAgent()) request->header()->setValueForKey("User-Agent", client_.userAgent());
    YSmartPtr<YString> body = YURL::queryStringFromDictionary(form);
    request->setBody(body->dataUsingEncoding(kYStringEncodingUTF8));
    if (codeLoader_) codeLoader_->cancel();
    codeCompletion_ = std::move(completion);
    codeLoader_ = YHTTPURLLoader::loaderWithRequest(request);
    codeLoader_->didLoad.addSynchronous(this, &HVGSConnection::codeExchangeLoaded);
    // The code and the verifier are credentials: only that the exchange went out is written.
    YLog(kHVGSConnectionTag, this, kYLogLevelDebug, "exchanging the sign-in code");
    codeLoader_->start(kTokenRefreshTimeout);
    return kYResultOK;
}

YResult HVGSConnection::readCodeExchangeReply(YResult code, const YHTTPResponse* response, const YData* body,
                                              YSmartPtr<YDictionary>* reply)
{
    *reply = nullptr;
    if (code != kYResultOK || !response || response->statusCode() != 200 || !body || body->length() == 0)
        return kYResultFail;
    YSmartPtr<YObject> root = YPropertyList::objectWithBinaryData(body);
    *reply = YCast<YDictionary>(root.get());
    return *reply ? kYResultOK : kYResultFail;
}

void HVGSConnection::codeExchangeLoaded(YHTTPURLLoader* loader, YResult code, YHTTPResponse* response, YData* body)
{
    if (loader != codeLoader_.get()) return;
    YSmartPtr<HVGSConnection> keep = this;
    codeLoader_ = nullptr;
    CodeExchangeCompletion completion = std::move(codeCompletion_);
    codeCompletion_ = nullptr;
    YSmartPtr<YDictionary> reply;
    YResult result = readCodeExchangeReply(code, response, body, &reply);
    YLog(kHVGSConnectionTag, this, kYLogLevelDebug, "code exchange finished: %d, http %d", result,
         response ? static_cast<int>(response->statusCode()) : -1);
    if (completion) completion(result, reply);
}

void HVGSConnection::sendPushToken()
{
    if (!pushToken_.isDue() || !isConnected()) return;
    pushTokenMessage_ = sendSessionMessage("pushtokenupdate", pushToken_.takeUpdateBody());
}

void HVGSConnection::logout()
{
    cancelPending();
    credentials_.clear();
    if (!isConnected()) return;
    setState(state_, kHVGSLoginStateLoggingOut);
    logoutMessage_ = sendSessionMessage("logout", nullptr);
}

void HVGSConnection::notifyDisconnect(HVGSFailureKind kind)
{
    if (failed_) return;
    failed_ = true;
    HVGSConnectionState state = kHVGSConnectionStateNoConnection;
    if (kind == kHVGSFailureTLS) {
        state = kHVGSConnectionStateSSLError;
    } else if (kind == kHVGSFailureProxy) {
        state = kHVGSConnectionStateProxyError;
    } else if (kind == kHVGSFailureServer) {
        state = kHVGSConnectionStateServerError;
        reconnect_.spreadAfterServerFailure();
    }
    YSmartPtr<HVGSConnection> keep = this;
    setState(state, kHVGSLoginStateNoLogin);
    access_.setHubInfo(nullptr);
    if (!running_) return;
    scheduleReconnect();
    if (kind != kHVGSFailurePlain || client_.clientKind() == 1 || client_.clientKind() == 2) reconnect_.grow();
}

void HVGSConnection::scheduleReconnect()
{
    YLog(kHVGSConnectionTag, this, kYLogLevelDebug, "scheduling reconnect in %1.1f sec", reconnect_.wait());
    reconnect_.schedule(YMakeSelectorMethod(this, &HVGSConnection::reconnectTimerFired).get());
}

void HVGSConnection::reconnectTimerFired(YTimer*)
{
    reconnect_.fired();
    start();
}

bool HVGSConnection::checkSessionValidity()
{
    if (!running_) return false;
    const double age = now() - sessionTime_;
    if (age < kSessionValidity) {
        YLog(kHVGSConnectionTag, this, kYLogLevelDebug, "immediate reconnect, session validity %f", age);
        return true;
    }
    YLog(kHVGSConnectionTag, this, kYLogLevelDebug, "session expired, reconnecting");
    if (!registerAsked_) {
        registerAsked_ = true;
        YPerformOnMainThread(YMakeSelector(this, &HVGSConnection::registerLater).get(), false);
    }
    return false;
}

void HVGSConnection::registerLater()
{
    // Stop in the meantime takes the request back.
    if (!registerAsked_) return;
    registerAsked_ = false;
    sendRegister();
}

void HVGSConnection::upgradeRequired()
{
    if (!running_) return;
    YLog(kHVGSConnectionTag, this, kYLogLevelDebug, "server told upgrade is required");
    setState(kHVGSConnectionStateUpgradeRequired, kHVGSLoginStateNoLogin);
}

void HVGSConnection::reachabilityChanged(bool reachable)
{
    if (!reachable || !failed_) return;
    YLog(kHVGSConnectionTag, this, kYLogLevelDebug, "Reachability changed");
    if (serviceURL_ && mayReconnect()) sendRegister();
}

YSmartPtr<YString> HVGSConnection::userEmail() const { return credentials_.userEmail(); }

YSmartPtr<YString> HVGSConnection::authURL() const { return credentials_.authAddress(); }
