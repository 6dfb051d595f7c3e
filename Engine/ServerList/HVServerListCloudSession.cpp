#include "Engine/ServerList/HVServerListCloudSession.h"

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"
#include "ZoduDideruz/HTTPProto/GS/HVDefaultGSURL.h"
#include "ZoduDideruz/HTTPProto/GS/HVGSConnection.h"

#include <string>

namespace {

YSmartPtr<YString> hvServerListSessionRetained(const YString* value)
{
    return YSmartPtr<YString>(const_cast<YString*>(value));
}

} // namespace

HVServerListCloudSession::HVServerListCloudSession() : serviceURL_(YStr(kHVDefaultGSURL)) {}

void HVServerListCloudSession::open(const YString* appID, const YString* clientType, const YString* appVersion)
{
    appID_ = hvServerListSessionRetained(appID);
    clientType_ = hvServerListSessionRetained(clientType);
    appVersion_ = hvServerListSessionRetained(appVersion);
}

HVServerListCloudSession::~HVServerListCloudSession() = default;

void HVServerListCloudSession::setServiceURL(const YString* address)
{
    serviceURL_ = hvServerListSessionRetained(address);
}

bool HVServerListCloudSession::serviceIsPlaceholder() const
{
    YSmartPtr<YURL> url = YURL::URLWithString(serviceURL_);
    YSmartPtr<YString> host = url ? url->host() : nullptr;
    const std::string text = host && host->UTF8String() ? host->UTF8String() : "";
    const std::string suffix = ".invalid";
    return text == "invalid" ||
           (text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0);
}

YSmartPtr<HVGSConnection> HVServerListCloudSession::replaceSession(HVGSConnection* session)
{
    YSmartPtr<HVGSConnection> before = session_;
    session_ = session;
    return before;
}

void HVServerListCloudSession::stopStarted(HVGSConnection* session)
{
    if (started_) session->stop();
    started_ = false;
}

bool HVServerListCloudSession::configure(HVGSConnection* session)
{
    session->stop();
    started_ = false;
    YSmartPtr<YURL> url = YURL::URLWithString(serviceURL_);
    return session->setServiceURL(url, appID_, clientType_, appVersion_, 0, nullptr) == kYResultOK;
}

void HVServerListCloudSession::start(HVGSConnection* session, const YDictionary* signIn)
{
    YSmartPtr<YString> token = signIn ? signIn->stringForKey(YStr("gsAccessToken")) : nullptr;
    if (token) {
        session->setAccessTokens(token, signIn->stringForKey(YStr("gsRefreshToken")));
    } else {
        session->setAccessTokens(nullptr, nullptr);
        session->setLogin(signIn ? signIn->stringForKey(YStr("gsLogin")).get() : nullptr,
                          signIn ? signIn->stringForKey(YStr("gsPasswordMD5")).get() : nullptr);
    }
    session->start();
    started_ = true;
}
