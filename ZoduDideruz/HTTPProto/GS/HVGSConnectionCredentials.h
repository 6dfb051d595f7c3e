#pragma once
// What the cloud session signs in with and learns of the account: the login and its password
// hash, the access and refresh tokens (with the access token the service called expired while a
// refresh is tried), the service's token addresses and the signed-in user's details.

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YSmartPtr.h"
#include "RizuDuvadudova/YString.h"

class HVGSConnectionCredentials {
public:
    void setLogin(const YString* login) { login_ = const_cast<YString*>(login); }
    void setPasswordHash(const YString* hash) { passwordHash_ = const_cast<YString*>(hash); }
    // New tokens from the user or a refresh; no access token is expired any more.
    void setTokens(YString* accessToken, YString* refreshToken);
    // The access token the service refused moves aside for the refresh.
    void expireAccessToken();
    // The register reply's token addresses and user details.
    void setAccountInfo(YDictionary* tokenInfo, YDictionary* userInfo);
    // Everything is forgotten, the account's details too.
    void clear();

    // An access token, or a login with a password hash.
    bool hasCredentials() const;
    // Whether the tokens allow a refresh of the refused access token.
    bool canRefresh() const;
    // The access token when there is one, else the login and password hash.
    void addTo(YMutableDictionary* body) const;

    YSmartPtr<YString> login() const { return login_; }
    YSmartPtr<YString> passwordHash() const { return passwordHash_; }
    YSmartPtr<YString> accessToken() const { return accessToken_; }
    YSmartPtr<YString> expiredAccessToken() const { return expiredAccessToken_; }
    YSmartPtr<YString> refreshToken() const { return refreshToken_; }
    YSmartPtr<YDictionary> userInfo() const { return userInfo_; }
    // The token address ("token") and the sign-in address ("auth") the service named.
    YSmartPtr<YString> tokenAddress() const;
    YSmartPtr<YString> authAddress() const;
    // The account's e-mail, or the login when the service sent no details.
    YSmartPtr<YString> userEmail() const;

private:
    YSmartPtr<YString> login_;
    YSmartPtr<YString> passwordHash_;
    YSmartPtr<YString> accessToken_;
    YSmartPtr<YString> expiredAccessToken_;
    YSmartPtr<YString> refreshToken_;
    YSmartPtr<YDictionary> tokenInfo_;
    YSmartPtr<YDictionary> userInfo_;
};
