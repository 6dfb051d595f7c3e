// How the HVP session answers the agent's offer of authentication types (the kept session token
// on a reconnect, the stored type and credentials, no authentication, or the user), the
// agent's session list, and a refused authentication.

#include "Engine/HVP/Client/HVPClient.h"
#include "Engine/HVP/Client/HVPClientAuthCredentials.h"
#include "Engine/HVP/Client/VideoClient/HVPVideoClient.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVP.h"
#include "Engine/HVP/Session/HVRemoteDisplay.h"
#include "Engine/ServerList/HVPSettings.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <mutex>
#include <string>

namespace {

constexpr const char* kHVPAuthTag = "HVRemoteConnHVP";
constexpr int32_t kAuthNone = 0;
constexpr int32_t kAuthAccessCode = 5;
constexpr int32_t kAuthSystemLogon = 6;
constexpr int32_t kAuthToken = 9;

bool hvpAuthOffers(const YArray* offered, int32_t type)
{
    for (uint64_t i = 0; i < offered->count(); ++i) {
        YNumber* number = YCastPtr<YNumber>(offered->objectAtIndex(i));
        if (number && number->intValue() == type) return true;
    }
    return false;
}

std::string hvpAuthList(const YArray* offered)
{
    std::string text;
    for (uint64_t i = 0; i < offered->count(); ++i)
        if (YNumber* number = YCastPtr<YNumber>(offered->objectAtIndex(i)))
            text += (text.empty() ? "" : ", ") + std::to_string(number->intValue());
    return text;
}

} // namespace

void HVRemoteConnectionHVP::onAuthTypes(YArray* offered)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled() || !link_.client() || !offered) return;
    YLog(kHVPAuthTag, this, kYLogLevelDebug, "client requesting auth type: %s", hvpAuthList(offered).c_str());
    if (lifecycle_.isReconnecting() && link_.sessionToken() && hvpAuthOffers(offered, kAuthToken)) {
        YLog(kHVPAuthTag, this, kYLogLevelDebug, "auth using session token");
        YSmartPtr<HVPClientAuthCredentials> credentials = YMake<HVPClientAuthCredentials>();
        credentials->type = kAuthToken;
        credentials->token = link_.sessionToken();
        link_.client()->authenticate(credentials.get());
        return;
    }
    if (YSmartPtr<HVPClientAuthCredentials> credentials = storedCredentials(offered)) {
        link_.client()->authenticate(credentials.get());
        return;
    }
    if (lifecycle_.isReconnecting()) {
        // Nobody may be asked during a reconnect; without usable credentials the session ends
        // as a failure, not as an orderly close.
        failCompletely(kYResultHVPUnknownAuthType);
    } else if (offered->count() > 0) {
        YSmartPtr<YMutableArray> shown = YMutableArray::array();
        for (uint64_t i = 0; i < offered->count(); ++i) {
            YNumber* number = YCastPtr<YNumber>(offered->objectAtIndex(i));
            if (number && number->intValue() != kAuthToken) shown->addObject(number);
        }
        if (!onAuthTypesRequested.isEmpty()) onAuthTypesRequested.call(this, shown.get());
    } else {
        fire(onAuthResult, kYResultHVPUnknownAuthType);
    }
}

YSmartPtr<HVPClientAuthCredentials> HVRemoteConnectionHVP::storedCredentials(YArray* offered)
{
    HVPSettings* entry = hvp();
    YSmartPtr<HVPClientAuthCredentials> credentials;
    YSmartPtr<YNumber> configured = entry ? entry->numberForKey(YStr("hvp.authType").get()) : nullptr;
    if (configured && hvpAuthOffers(offered, configured->intValue())) {
        const int32_t type = configured->intValue();
        YLog(kHVPAuthTag, this, kYLogLevelDebug, "auth by %d", type);
        YSmartPtr<YString> username = entry->stringForKey(YStr("hvp.username").get());
        YSmartPtr<YString> password = entry->stringForKey(YStr("hvp.password").get());
        const bool hasUser = username && username->length() > 0;
        if (type == kAuthNone) {
            credentials = YMake<HVPClientAuthCredentials>();
        } else if (type == 2 || type == 3 || type == 8 || (type == kAuthAccessCode && password) ||
                   (type == kAuthSystemLogon && hasUser && password)) {
            credentials = YMake<HVPClientAuthCredentials>();
            credentials->needStoreAuth = entry->needStoreAuth();
            if (type == kAuthSystemLogon) credentials->login = username;
            if (type == kAuthAccessCode || type == kAuthSystemLogon) credentials->secret = password;
        }
        if (credentials) credentials->type = type;
        return credentials;
    }
    if (hvpAuthOffers(offered, kAuthNone)) {
        credentials = YMake<HVPClientAuthCredentials>();
        credentials->type = kAuthNone;
    }
    return credentials;
}

void HVRemoteConnectionHVP::authenticate(HVPClientAuthCredentials* credentials)
{
    if (!credentials) return;
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (!link_.client()) {
        YLog(kHVPAuthTag, this, kYLogLevelWarn, "hvp client died before we finished auth");
        return;
    }
    if (HVPSettings* entry = hvp()) {
        entry->setInt(credentials->type, YStr("hvp.authType").get());
        if (credentials->type == kAuthSystemLogon) entry->setValueForKey(credentials->login.get(), YStr("hvp.username").get());
        if (credentials->type == kAuthAccessCode || credentials->type == kAuthSystemLogon)
            entry->setValueForKey(credentials->secret.get(), YStr("hvp.password").get());
        entry->setBool(credentials->needStoreAuth, YStr("hvp.needStoreAuth").get());
    }
    link_.client()->authenticate(credentials);
}

void HVRemoteConnectionHVP::onSessionList(YArray* sessions)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled() || !link_.client()) return;
    if (lifecycle_.isReconnecting()) {
        link_.client()->selectSession(nullptr);
        return;
    }
    if (!onSessionsAvailable.isEmpty()) onSessionsAvailable.call(this, sessions);
}

void HVRemoteConnectionHVP::selectSession(const YString* sessionID)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (link_.client()) link_.client()->selectSession(const_cast<YString*>(sessionID));
}

YResult HVRemoteConnectionHVP::authResultForStatus(int32_t status, bool fileTransferOnly)
{
    switch (status) {
    case -1: return -2050;
    case -2: return kYResultHVPWrongSession;
    case -3: return -10109;
    case -4: return -1;
    case -5: return fileTransferOnly ? -10124 : -2053;
    case -6: return -10119;
    case -7: return -10121;
    case -8: return -10129;
    case -9: return -10131;
    case -10: return -10132;
    default: return -1;
    }
}

void HVRemoteConnectionHVP::onAuthFailed(int32_t status, YString* message)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled()) return;
    const YResult code = authResultForStatus(status, isFileTransferOnly());
    if (lifecycle_.isReconnecting()) {
        if (code == kYResultHVPWrongSession) {
            YLog(kHVPAuthTag, this, kYLogLevelInfo, "wrong session, probably session expired, reconnecting with default auth");
            link_.forgetSessionToken();
            handleErrorOrDefer(code);
        } else {
            failCompletely(code);
        }
        return;
    }
    errorDetail_.set(message);
    fire(onAuthResult, code);
}
