#pragma once
// The client's one session with the product's cloud service: it registers the computer and the
// signed-in user, keeps the "sessionid" cookie's value and the tokens, refreshes an expired
// access token, tracks a connection state and a login state (each change posts
// kHVGSConnectionChangeStateNotification) and reconnects by itself after failures with a growing
// wait. Every request to the service is an HVGSMessage made through it. Main thread only.
//
// Only https service addresses are taken: the register body carries the password hash, the
// tokens and (in its cookie) the session id.

#include "ZoduDideruz/HTTPProto/Connection/YHTTPURLLoader.h"
#include "ZoduDideruz/HTTPProto/GS/HVGSConnectionAccess.h"
#include "ZoduDideruz/HTTPProto/GS/HVGSConnectionClient.h"
#include "ZoduDideruz/HTTPProto/GS/HVGSConnectionCredentials.h"
#include "ZoduDideruz/HTTPProto/GS/HVGSConnectionPushToken.h"
#include "ZoduDideruz/HTTPProto/GS/HVGSConnectionReconnectWait.h"
#include "ZoduDideruz/HTTPProto/GS/HVGSMessage.h"
#include "ZoduDideruz/NetScanner/YNetworkReachability.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YTimer.h"
#include "RizuDuvadudova/YURL.h"

#include <functional>

using HVGSConnectionState = int32_t;
inline constexpr HVGSConnectionState kHVGSConnectionStateNoConnection = 0;
inline constexpr HVGSConnectionState kHVGSConnectionStateConnecting = 1;
inline constexpr HVGSConnectionState kHVGSConnectionStateConnected = 2;
inline constexpr HVGSConnectionState kHVGSConnectionStateUpgradeRequired = 3;
inline constexpr HVGSConnectionState kHVGSConnectionStateServerError = 4;
inline constexpr HVGSConnectionState kHVGSConnectionStateSSLError = 5;
inline constexpr HVGSConnectionState kHVGSConnectionStateProxyError = 6;

using HVGSLoginState = int32_t;
inline constexpr HVGSLoginState kHVGSLoginStateNoLogin = 0;
inline constexpr HVGSLoginState kHVGSLoginStateWrongLogin = 1;
inline constexpr HVGSLoginState kHVGSLoginStateLoggingIn = 2;
inline constexpr HVGSLoginState kHVGSLoginStateLoggedIn = 3;
inline constexpr HVGSLoginState kHVGSLoginStateLoggingOut = 4;

using HVGSFailureKind = int32_t;
inline constexpr HVGSFailureKind kHVGSFailurePlain = 0;
inline constexpr HVGSFailureKind kHVGSFailureTLS = 1;
inline constexpr HVGSFailureKind kHVGSFailureProxy = 2;
inline constexpr HVGSFailureKind kHVGSFailureServer = 3;

// Sender: the session; no user information; posted on the main thread.
inline constexpr const char* kHVGSConnectionChangeStateNotification = "HVGSConnectionChangeStateNotification";

class HVGSConnection : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Watches reachability with the class factory's back end.
    HVGSConnection();
    // Watches with the given watcher (may be null) and keeps its cookies in the given store (the
    // shared one when null).
    HVGSConnection(YNetworkReachability* watcher, YHTTPCookieManager* cookies);
    ~HVGSConnection() override;
    void* cast(YClassName name) const override;
    static void registerClass();
    static YObject* create();
    // The class factory's one instance.
    static YSmartPtr<HVGSConnection> sharedConnection();

    // 0, or -1 ("bad GS url", nothing changed) for a null URL or one whose scheme is not https.
    YResult setServiceURL(const YURL* url, const YString* productID, const YString* userAgentName,
                          const YString* productVersion, int32_t clientKind, const YDictionary* extraEntries);
    // Registers when a service URL is set and the session is not connected, connecting or told
    // to upgrade.
    void start();
    // Cancels every request and the reconnect; NoConnection without a notification.
    void stop();
    void setLogin(const YString* login, const YString* passwordHash);
    // An empty password keeps the stored hash.
    void setLoginAndPassword(const YString* login, const YString* password);
    void setAccessTokens(const YString* accessToken, const YString* refreshToken);
    void setACLAndPermissions(const YArray* acl, const YDictionary* permissions);
    void setPushToken(YObject* token, uint64_t notificationTypes);
    void logout();
    YSmartPtr<HVGSMessage> newMessage(const YString* name, const YDictionary* body, bool reportTimeout);
    void notifyDisconnect(HVGSFailureKind kind);
    // A requester's report that the service answered with a failure: unless the session is
    // already failing it drops to ServerError and reconnects after the longer server wait.
    void failWithServerError() { notifyDisconnect(kHVGSFailureServer); }
    // True when the session was confirmed less than 30 s ago (the caller may repeat its request
    // at once); else a register starts and the caller waits for the state notification.
    bool checkSessionValidity();
    void upgradeRequired();
    void setSessionTime(double seconds) { sessionTime_ = seconds; }
    double sessionTime() const { return sessionTime_; }

    bool isConnected() const { return state_ == kHVGSConnectionStateConnected; }
    HVGSConnectionState connectionState() const { return state_; }
    HVGSLoginState loginState() const { return loginState_; }
    const char* connectionStateName() const;
    const char* loginStateName() const;
    static const char* nameOfConnectionState(HVGSConnectionState state);
    static const char* nameOfLoginState(HVGSLoginState state);

    YSmartPtr<YString> userEmail() const;
    YSmartPtr<YString> passwordHash() const { return credentials_.passwordHash(); }
    YSmartPtr<YString> accessToken() const { return credentials_.accessToken(); }
    YSmartPtr<YString> refreshToken() const { return credentials_.refreshToken(); }
    YSmartPtr<YString> authURL() const;
    YSmartPtr<YString> sessionID() const { return sessionID_; }
    YSmartPtr<YString> productID() const { return client_.productID(); }
    // The client identifier the session was made with (its product identifier), as the sign-in
    // and token addresses name it.
    YSmartPtr<YString> clientID() const { return client_.productID(); }
    YSmartPtr<YString> machineUID() const { return client_.machineUID(); }
    YSmartPtr<YString> machineName() const { return client_.machineName(); }
    YSmartPtr<YURL> serviceURL() const { return serviceURL_; }
    YSmartPtr<YDictionary> validatedACL() const { return access_.validatedACL(); }
    YSmartPtr<YDictionary> hubInfo() const { return access_.hubInfo(); }
    YSmartPtr<YDictionary> userInfo() const { return credentials_.userInfo(); }
    YSmartPtr<YString> userAgent() const;
    double reconnectWait() const { return reconnect_.wait(); }
    bool isRunning() const { return running_; }
    YSmartPtr<YHTTPCookieManager> cookieManager() const { return cookies_; }

    // The reply of a token refresh: 0 with its dictionary, or -1 when the load failed or the
    // reply is no 200 with a UTF-8 JSON object.
    static YResult readTokenReply(YResult code, const YHTTPResponse* response, const YData* body,
                                  YSmartPtr<YDictionary>* reply);

    // The authorisation-code grant with PKCE, beside the refresh at the same token address: a
    // form POST of "grant_type" "authorization_code", "code", "redirect_uri", "client_id" and
    // "code_verifier". The completion hears (0, the reply's dictionary) or (failure, null), on the
    // main thread, once; a second exchange replaces (cancels) the first. -1 at once, with no
    // completion, without a token address or a code.
    using CodeExchangeCompletion = std::function<void(YResult, YDictionary*)>;
    YResult exchangeAuthorizationCode(const YString* code, const YString* verifier, const YString* redirectURI,
                                      CodeExchangeCompletion completion);
    // The reply of a code exchange: 0 with its dictionary, or -1 when the load failed or the
    // reply is no 200 with a property list whose root is a dictionary.
    static YResult readCodeExchangeReply(YResult code, const YHTTPResponse* response, const YData* body,
                                         YSmartPtr<YDictionary>* reply);

    // Fired after a successful token refresh, with the new tokens held.
    YCallback<> tokenChangeListeners;

private:
    void setState(HVGSConnectionState state, HVGSLoginState loginState);
    void sendRegister();
    YSmartPtr<YMutableDictionary> registerBody();
    YSmartPtr<HVGSMessage> sendSessionMessage(const char* name, const YDictionary* body);
    void sessionMessageFinished(HVGSMessage* message, YDictionary* reply);
    void registerFinished(YDictionary* reply);
    bool readSessionID();
    void applyLoginStatus();
    void refreshAccessToken();
    void tokenLoaded(YHTTPURLLoader* loader, YResult code, YHTTPResponse* response, YData* body);
    void codeExchangeLoaded(YHTTPURLLoader* loader, YResult code, YHTTPResponse* response, YData* body);
    void sendPushToken();
    void cancelPending();
    void scheduleReconnect();
    void reconnectTimerFired(YTimer* timer);
    void registerLater();
    void reachabilityChanged(bool reachable);
    bool mayReconnect() const;
    static double now();
    // An https address with a host: the only kind the service and the token refresh are reached at.
    static bool isSecureAddress(const YURL* url);

    YSmartPtr<YURL> serviceURL_;
    HVGSConnectionClient client_;
    HVGSConnectionCredentials credentials_;
    HVGSConnectionAccess access_;
    HVGSConnectionPushToken pushToken_;
    HVGSConnectionReconnectWait reconnect_;
    YSmartPtr<HVGSMessage> registerMessage_;
    YSmartPtr<YHTTPURLLoader> tokenLoader_;
    YSmartPtr<YHTTPURLLoader> codeLoader_;
    CodeExchangeCompletion codeCompletion_;
    YSmartPtr<HVGSMessage> pushTokenMessage_;
    YSmartPtr<HVGSMessage> logoutMessage_;
    YSmartPtr<YString> sessionID_;
    double sessionTime_ = 0;
    YSmartPtr<YNumber> loginStatus_;
    bool running_ = false;
    HVGSConnectionState state_ = kHVGSConnectionStateNoConnection;
    bool failed_ = false;
    HVGSLoginState loginState_ = kHVGSLoginStateNoLogin;
    YSmartPtr<YNetworkReachability> reachability_;
    YSmartPtr<YHTTPCookieManager> cookies_;
    // A register asked for by a session-validity check, not yet run.
    bool registerAsked_ = false;
};
