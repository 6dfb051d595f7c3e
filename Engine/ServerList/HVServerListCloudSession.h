#pragma once
// The server list's cloud session: the service address with the application's identification
// the session is configured with, the session itself, whether the list started it, and whether
// the sign-in it was handed was read before the keychain had its store's answer.

#include "RizuDuvadudova/YSmartPtr.h"
#include "RizuDuvadudova/YString.h"

class HVGSConnection;
class YDictionary;

class HVServerListCloudSession {
public:
    HVServerListCloudSession();
    ~HVServerListCloudSession();
    // The application's identification the session is configured with.
    void open(const YString* appID, const YString* clientType, const YString* appVersion);

    void setServiceURL(const YString* address);
    YString* serviceURL() const { return serviceURL_; }
    // An address under ".invalid", which never resolves: the built-in one of a service that does
    // not exist yet.
    bool serviceIsPlaceholder() const;

    HVGSConnection* session() const { return session_; }
    // The one held before, for its owner to stop listening to it.
    YSmartPtr<HVGSConnection> replaceSession(HVGSConnection* session);

    bool isStarted() const { return started_; }
    // A session started here does not go on with an address it was not started for.
    void stopStarted(HVGSConnection* session);
    // Stops the session and configures it with the address and the identification; false when
    // the session refused them.
    bool configure(HVGSConnection* session);
    // Hands the session the stored tokens, else the stored login and password hash (no tokens
    // from before, a signed-out account's, are kept), and starts it.
    void start(HVGSConnection* session, const YDictionary* signIn);

    // Kept by const reads of the sign-in.
    void setSignInUnanswered(bool unanswered) const { signInUnanswered_ = unanswered; }
    bool isSignInUnanswered() const { return signInUnanswered_; }

private:
    YSmartPtr<YString> appID_;
    YSmartPtr<YString> clientType_;
    YSmartPtr<YString> appVersion_;
    YSmartPtr<YString> serviceURL_;
    YSmartPtr<HVGSConnection> session_;
    bool started_ = false;
    mutable bool signInUnanswered_ = false;
};
