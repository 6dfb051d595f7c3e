#include "ZoduDideruz/HTTPProto/GS/HVGSConnectionCredentials.h"

#include "RizuDuvadudova/YStringShortcuts.h"

namespace {

bool isEmptyCredential(const YString* value)
{
    return !value || value->length() == 0;
}

} // namespace

void HVGSConnectionCredentials::setTokens(YString* accessToken, YString* refreshToken)
{
    accessToken_ = accessToken;
    refreshToken_ = refreshToken;
    expiredAccessToken_ = nullptr;
}

void HVGSConnectionCredentials::expireAccessToken()
{
    expiredAccessToken_ = std::move(accessToken_);
}

void HVGSConnectionCredentials::setAccountInfo(YDictionary* tokenInfo, YDictionary* userInfo)
{
    tokenInfo_ = tokenInfo;
    userInfo_ = userInfo;
}

void HVGSConnectionCredentials::clear()
{
    login_ = nullptr;
    passwordHash_ = nullptr;
    accessToken_ = nullptr;
    expiredAccessToken_ = nullptr;
    refreshToken_ = nullptr;
    tokenInfo_ = nullptr;
    // The account's details go with it: nothing shows the signed-out account's e-mail.
    userInfo_ = nullptr;
}

bool HVGSConnectionCredentials::hasCredentials() const
{
    return !isEmptyCredential(accessToken_) || (!isEmptyCredential(login_) && !isEmptyCredential(passwordHash_));
}

bool HVGSConnectionCredentials::canRefresh() const
{
    return !isEmptyCredential(accessToken_) && !isEmptyCredential(refreshToken_);
}

void HVGSConnectionCredentials::addTo(YMutableDictionary* body) const
{
    if (!isEmptyCredential(accessToken_)) {
        body->setObjectForKey(accessToken_, YStr("access_token").get());
    } else if (!isEmptyCredential(login_) && !isEmptyCredential(passwordHash_)) {
        body->setObjectForKey(login_, YStr("login").get());
        body->setObjectForKey(passwordHash_, YStr("password").get());
    }
}

YSmartPtr<YString> HVGSConnectionCredentials::tokenAddress() const
{
    return tokenInfo_ ? tokenInfo_->stringForKey(YStr("token")) : nullptr;
}

YSmartPtr<YString> HVGSConnectionCredentials::authAddress() const
{
    return tokenInfo_ ? tokenInfo_->stringForKey(YStr("auth")) : nullptr;
}

YSmartPtr<YString> HVGSConnectionCredentials::userEmail() const
{
    if (userInfo_) return userInfo_->stringForKey(YStr("email"));
    return login_;
}
