// The addresses of the cloud service's web pages: its base from the session, then "?" and the
// query of the page's parameters.

#include "Engine/NetScanner/HVNetScannerInet.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"

namespace {

constexpr const char* kHVNetScannerInetPagesTag = "HVNetScannerInet";

void hvNetScannerInetSetIfPresent(YMutableDictionary* parameters, const YString* value, const char* key)
{
    if (value) parameters->setObjectForKey(const_cast<YString*>(value), YStr(key).get());
}

YSmartPtr<YString> hvNetScannerInetJoin(const YString* base, const YDictionary* parameters)
{
    YSmartPtr<YMutableString> address = YMutableString::stringWithString(base);
    address->appendFormat("?");
    address->appendString(YURL::queryStringFromDictionary(parameters));
    return address;
}

} // namespace

YSmartPtr<YString> HVNetScannerInet::pageURL(const YString* base, YDictionary* parameters, const YDictionary* extra,
                                             const char* logFormat) const
{
    if (!base) return nullptr;
    YSmartPtr<YMutableDictionary> all = YMutableDictionary::dictionaryWithDictionary(parameters);
    if (extra) all->addEntriesFromDictionary(extra);
    YSmartPtr<YString> address = hvNetScannerInetJoin(base, all);
    if (logFormat) {
        // The session id is a credential and the state nonce guards the sign-in's return: the
        // log shows the address without either.
        YSmartPtr<YMutableDictionary> shown = YMutableDictionary::dictionaryWithDictionary(all);
        shown->removeObjectForKey(YStr("sessionid").get());
        shown->removeObjectForKey(YStr("state").get());
        YLog(kHVNetScannerInetPagesTag, this, kYLogLevelDebug, logFormat, YUTF8OrEmpty(hvNetScannerInetJoin(base, shown)));
    }
    return address;
}

YSmartPtr<YString> HVNetScannerInet::startPageURL(const YDictionary* extra) const
{
    YSmartPtr<YDictionary> hub = session_ ? session_->hubInfo() : nullptr;
    YSmartPtr<YMutableDictionary> parameters = YMutableDictionary::dictionary();
    hvNetScannerInetSetIfPresent(parameters, session_ ? session_->sessionID().get() : nullptr, "sessionid");
    return pageURL(hub ? hub->stringForKey(YStr("startpage_url")).get() : nullptr, parameters, extra, nullptr);
}

YSmartPtr<YString> HVNetScannerInet::hubURL(const YDictionary* extra) const
{
    YSmartPtr<YDictionary> hub = session_ ? session_->hubInfo() : nullptr;
    YSmartPtr<YMutableDictionary> parameters = YMutableDictionary::dictionary();
    hvNetScannerInetSetIfPresent(parameters, session_ ? session_->sessionID().get() : nullptr, "sessionid");
    return pageURL(hub ? hub->stringForKey(YStr("hub_url")).get() : nullptr, parameters, extra, nullptr);
}

YSmartPtr<YString> HVNetScannerInet::actionURL(const YString* machineUID, const YString* action,
                                               const YDictionary* extra) const
{
    YSmartPtr<YDictionary> hub = session_ ? session_->hubInfo() : nullptr;
    YSmartPtr<YString> controls = hub ? hub->stringForKey(YStr("controls_url")) : nullptr;
    if (!controls) return nullptr;
    YSmartPtr<YMutableString> base = YMutableString::stringWithString(controls);
    if (action) base->appendString(action);
    base->appendFormat("/");
    YSmartPtr<YMutableDictionary> parameters = YMutableDictionary::dictionary();
    hvNetScannerInetSetIfPresent(parameters, machineUID, "machineuid");
    hvNetScannerInetSetIfPresent(parameters, session_->sessionID(), "sessionid");
    return pageURL(base, parameters, extra, "final action url: %s.");
}

// The authorisation-code flow: the page hands a code to the caller's loopback address, and the
// caller checks the state nonce and redeems the code with its PKCE verifier, so no other page
// or program can sign the client into another account through the URL scheme.
YSmartPtr<YString> HVNetScannerInet::signInURL(const YDictionary* extra) const
{
    YSmartPtr<YString> base = session_ ? session_->authURL() : nullptr;
    YSmartPtr<YMutableDictionary> parameters = YMutableDictionary::dictionary();
    if (session_) {
        hvNetScannerInetSetIfPresent(parameters, session_->clientID(), "client_id");
        hvNetScannerInetSetIfPresent(parameters, session_->machineUID(), "machineuid");
    }
    parameters->setObjectForKey(YStr("code"), YStr("response_type").get());
    return pageURL(base, parameters, extra, "final auth url: %s.");
}
