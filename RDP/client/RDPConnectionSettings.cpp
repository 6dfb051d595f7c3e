// The stack's settings record from the entry: credentials, desktop scale (the size is in
// RDPConnectionResize.cpp), performance profile, codecs, host, the RD gateway and the order
// capability; and the live settings.

#include "RDP/client/RDPConnection.h"
#include "RDP/update/RdpSettings.h"

#include "Engine/ServerList/HVGatewaySettings.h"
#include "Engine/ServerList/RDPSettings.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kRDPConnectionSettingsTag = "RDPConnection";
constexpr uint32_t kRDPConnectionSettingsGatewayPort = 443;

bool rdpConnectionSettingsIs(const YString* text, const char* value)
{
    return text && text->isEqualToString(YStr(value).get());
}

// Replaces a text of the record (owned by the C allocator) when the value is not empty.
void rdpConnectionSettingsCopyText(char** field, const YString* value)
{
    const char* utf8 = YUTF8OrEmpty(value);
    if (!*utf8) return;
    std::free(*field);
    *field = strdup(utf8);
}

bool rdpConnectionSettingsEmpty(const YString* text)
{
    return !text || text->length() == 0;
}

// User name, password and domain under the three keys of a settings object.
struct RdpConnectionSettingsCredentials {
    YSmartPtr<YString> user, password, domain;
    void read(const HVSettingsModel* from, const char* userKey, const char* passwordKey, const char* domainKey)
    {
        user = from->stringForKey(YStr(userKey).get());
        password = from->stringForKey(YStr(passwordKey).get());
        domain = from->stringForKey(YStr(domainKey).get());
    }
    bool lacking() const { return rdpConnectionSettingsEmpty(user.get()) || rdpConnectionSettingsEmpty(password.get()); }
};

struct RdpConnectionSettingsScale {
    const char* profile;
    uint32_t percent;
};
constexpr RdpConnectionSettingsScale kRDPConnectionSettingsScales[] = {
    {"rdp.desktopScaleProfile100", 100}, {"rdp.desktopScaleProfile125", 125}, {"rdp.desktopScaleProfile150", 150},
    {"rdp.desktopScaleProfile175", 175}, {"rdp.desktopScaleProfile200", 200},
};

} // namespace

void RDPConnection::desktopScale(uint32_t* desktopScale, uint32_t* deviceScale) const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    YSmartPtr<YString> profile = rdpSettings()->stringForKey(YStr("rdp.desktopScaleProfile").get());
    *desktopScale = 0;
    *deviceScale = 0;
    for (const RdpConnectionSettingsScale& s : kRDPConnectionSettingsScales)
        if (rdpConnectionSettingsIs(profile.get(), s.profile)) {
            *desktopScale = s.percent;
            *deviceScale = 100;
        }
}

void RDPConnection::applyPerformanceProfile(rdpClientSettings* s) const
{
    RDPSettings* entry = rdpSettings();
    const YString* profile = performanceProfile_.get();
    if (rdpConnectionSettingsIs(profile, "rdp.performanceProfileAuto")) {
        s->autoDetectNetwork = true;
        s->connectionKind = 7;
    } else if (rdpConnectionSettingsIs(profile, "rdp.performanceProfile3G")) {
        s->experienceFlags = 15;
        s->connectionKind = 1;
    } else if (rdpConnectionSettingsIs(profile, "rdp.performanceProfileLAN")) {
        s->experienceFlags = 0x180;
        s->connectionKind = 6;
    } else if (rdpConnectionSettingsIs(profile, "rdp.performanceProfileBroadband")) {
        s->experienceFlags = 1;
        s->connectionKind = 4;
    } else if (rdpConnectionSettingsIs(profile, "rdp.performanceProfileCustom")) {
        auto on = [entry](const char* key) { return entry->boolForKey(YStr(key).get()); };
        uint32_t f = 0;
        if (on("rdp.enableFontSmoothing")) f |= 0x80;
        if (on("rdp.enableDesktopComposition")) f |= 0x100;
        if (!on("rdp.enableWallpaper")) f |= 0x1;
        if (!on("rdp.enableFullWindowDrag")) f |= 0x2;
        if (!on("rdp.enableMenuAnimations")) f |= 0x4;
        if (!on("rdp.enableTheming")) f |= 0x8;
        if (!on("rdp.enableCursorShadow")) f |= 0x20;
        if (!on("rdp.enableCursorSettings")) f |= 0x40;
        s->experienceFlags = f;
    }
}

void RDPConnection::copyCredentials(rdpClientSettings* s) const
{
    RDPSettings* entry = rdpSettings();
    YSmartPtr<YString> user = entry->stringForKey(YStr("rdp.username").get());
    YSmartPtr<YString> pass = entry->stringForKey(YStr("rdp.password").get());
    rdpConnectionSettingsCopyText(&s->username, user.get());
    rdpConnectionSettingsCopyText(&s->password, pass.get());
    rdpConnectionSettingsCopyText(&s->domain, entry->stringForKey(YStr("rdp.domain").get()).get());
    s->autoLogon = user && user->length() && pass && pass->length();
}

void RDPConnection::fillOrderSupport(rdpClientSettings* s) const
{
    uint8_t* o = s->drawingOrderSupport;
    const bool proxy = (flags() & 0x8000) != 0;
    const bool soft = s->gdiInSoftware;
    std::memset(o, 0, kRdpOrderSupportSize);
    o[0] = o[1] = o[2] = o[10] = 1;
    o[3] = s->bitmapCacheOn;
    for (int i : {8, 18, 19, 22, 24, 27}) o[i] = !proxy;
    o[4] = soft && !proxy;
    o[13] = s->bitmapCacheOn && !proxy;
    o[20] = o[21] = !soft && !proxy;
    if (proxy) s->glyphCacheLevel = 0;
}

void RDPConnection::applyEntrySettings(rdpClientSettings* s)
{
    Lock lock(sessionMutex());
    applyEntrySettingsLocked(lock, s);
}

void RDPConnection::applyEntrySettingsLocked(Lock& lock, rdpClientSettings* s)
{
    RDPSettings* entry = rdpSettings();
    auto on = [entry](const char* key) { return entry->boolForKey(YStr(key).get()); };
    copyCredentials(s);
    s->colorDepth = uint32_t(entry->intForKey(YStr("rdp.colorDepth").get()));
    // A depth RDP does not have (from an imported file, say) asks for full colour instead.
    if (s->colorDepth != 8 && s->colorDepth != 15 && s->colorDepth != 16 && s->colorDepth != 24)
        s->colorDepth = 32;
    s->consoleSession = on("rdp.consoleSession");
    // Without the negotiation (an imported file's "negotiate security layer:i:0") the connection
    // request offers nothing, which a server takes for standard RDP security; that server is then
    // asked about as any server without TLS is.
    if (!on("rdp.negotiateSecurityLayer")) {
        s->negotiateSecurity = false;
        s->allowNlaExtended = s->allowNlaSecurity = s->allowTlsSecurity = false;
        s->allowRdpSecurity = true;
    }
    rdpConnectionSettingsCopyText(&s->alternateShell, entry->stringForKey(YStr("rdp.alternateShell").get()).get());
    rdpConnectionSettingsCopyText(&s->shellWorkingDirectory,
                                  entry->stringForKey(YStr("rdp.shellWorkingDirectory").get()).get());
    int64_t width = 1024, height = 768;
    desktopSizeLocked(lock, &width, &height);
    if (lifecycle_.isCancelled()) return;
    s->desktopWidth = uint32_t(width);
    s->desktopHeight = uint32_t(height);
    desktopScale(&s->desktopScalePercent, &s->deviceScalePercent);
    // The session has no local window per remote program (nor the RemoteApp channel to make them),
    // so it never asks the server for RemoteApp: a server would start the program with nothing here
    // to show it. An entry that asks for it (an imported .rdp file, a link) gets the whole desktop.
    s->remoteAppMode = false;
    if (on("rdp.remoteAppMode"))
        YLog(kRDPConnectionSettingsTag, this, kYLogLevelInfo,
             "RemoteApp is not available here; asking for the whole desktop instead.");
    s->noWallpaper = !on("rdp.enableWallpaper");
    s->noFullWindowDrag = !on("rdp.enableFullWindowDrag");
    s->noMenuAnimations = !on("rdp.enableMenuAnimations");
    s->noTheming = !on("rdp.enableTheming");
    s->enableFontSmoothing = on("rdp.enableFontSmoothing");
    s->enableDesktopComposition = on("rdp.enableDesktopComposition");
    s->experienceFlags = 7;
    performanceProfile_ = entry->stringForKey(YStr("rdp.performanceProfile").get());
    applyPerformanceProfile(s);
    if (on("rdp.enableRemoteFX")) {
        s->cacheBitmapV3 = true;
        s->remoteFxCodecOn = true;
        s->remoteFxCaptureNonCac = true;
        s->fastPathOutputOn = true;
        s->colorDepth = 32;
        s->unackedFrameLimit = 1;
        s->experienceFlags = 0;
        s->surfaceCommandsSeen = true;
        YSmartPtr<YString> mode = entry->stringForKey(YStr("rdp.RemoteFXMode").get());
        s->remoteFxMode = rdpConnectionSettingsIs(mode.get(), "rdp.RemoteFXMode.image") ? 2 : 0;
    }
    if (on("rdp.enableNSCodec")) {
        s->nsCodecOn = true;
        s->cacheBitmapV3 = true;
    }
    if (on("rdp.enableEGFX")) {
        s->graphicsPipeline = true;
        s->fastPathOutputOn = true;
        s->colorDepth = 32;
        s->surfaceCommandsSeen = true;
        s->frameMarkerSupport = true;
    }
    s->compression = on("rdp.compression");
    rdpConnectionSettingsCopyText(&s->serverHost, entry->address().get());
    s->port = uint32_t(entry->port());
    applyGatewaySettingsLocked(lock, s);
    if (lifecycle_.isCancelled()) return;
    s->osMajorKind = 4;
    s->osMinorKind = 7;
    fillOrderSupport(s);
}

void RDPConnection::applyGatewaySettingsLocked(Lock& lock, rdpClientSettings* s)
{
    HVGatewaySettings* gateway = rdGateway();
    if (!gateway) return;
    s->tsgEnabled = true;
    s->tsgBypassLocal = gateway->boolForKey(YStr("rdp.tsgBypassLocal").get());
    rdpConnectionSettingsCopyText(&s->tsgHost, gateway->stringForKey(YStr("rdp.tsgHost").get()).get());
    // A port that is missing, or none a TCP connection could use, is the gateway's standard one.
    const int32_t port = gateway->intForKey(YStr("rdp.tsgPort").get());
    s->tsgPort = port > 0 && port <= 0xFFFF ? uint32_t(port) : kRDPConnectionSettingsGatewayPort;
    // The gateway signs in with the entry's credentials or with its own; either asks the user
    // interface before connecting when the user name or password is missing.
    RDPSettings* entry = rdpSettings();
    RdpConnectionSettingsCredentials credentials;
    if (gateway->boolForKey(YStr("rdp.tsgUseSameCredentials").get())) {
        credentials.read(entry, "rdp.username", "rdp.password", "rdp.domain");
        if (credentials.lacking()) {
            YLog(kRDPConnectionSettingsTag, this, kYLogLevelDebug, "useSameCreds, but RDP creds are empty");
            if (askAndWait(lock, Question::kCredentials, [&] {
                    fire(onCredentialsRequest, credentials.user.get(), credentials.password.get(),
                         credentials.domain.get());
                }) < 0)
                return;
            credentials.read(entry, "rdp.username", "rdp.password", "rdp.domain");
            copyCredentials(s);
        }
    } else {
        credentials.read(gateway, "rdp.tsgUsername", "rdp.tsgPassword", "rdp.tsgDomain");
        // An answer lands in the session's copy of the entry, never in the shared gateway, and
        // serves the later attempts of the session too.
        if (credentials.lacking()) credentials.read(entry, "rdp.tsgUsername", "rdp.tsgPassword", "rdp.tsgDomain");
        if (credentials.lacking()) {
            if (askAndWait(lock, Question::kGatewayCredentials, [&] {
                    fire(onGatewayCredentialsRequest, credentials.user.get(), credentials.password.get(),
                         credentials.domain.get());
                }) < 0)
                return;
            credentials.read(entry, "rdp.tsgUsername", "rdp.tsgPassword", "rdp.tsgDomain");
        }
    }
    rdpConnectionSettingsCopyText(&s->tsgUsername, credentials.user.get());
    rdpConnectionSettingsCopyText(&s->tsgPassword, credentials.password.get());
    rdpConnectionSettingsCopyText(&s->tsgDomain, credentials.domain.get());
}

void RDPConnection::applyLiveSettingsLocked(const RFBServerSettings* live)
{
    RDPSettings* entry = rdpSettings();
    if (!live || !entry) return;
    if (live->isClipboardAutoSyncEnabled() != entry->isClipboardAutoSyncEnabled())
        entry->setClipboardAutoSyncEnabled(live->isClipboardAutoSyncEnabled());
    auto copy = [&](const char* key) {
        const YSmartPtr<YString> name = YStr(key);
        if (YSmartPtr<YObject> value = live->valueForKey(name.get())) entry->setValueForKey(value.get(), name.get());
    };
    for (const char* key : {"droid.keyboardType", "categories", "rdp.keyboardMode", "serverKeyboardLayout"})
        copy(key);
    // Only a change of the size or scale profile, or of a custom size, resizes the desktop.
    auto same = [&](const char* key) {
        const YSmartPtr<YString> name = YStr(key);
        return YObject::equalObjects(entry->valueForKey(name.get()).get(), live->valueForKey(name.get()).get());
    };
    const bool custom = rdpConnectionSettingsIs(live->stringForKey(YStr("rdp.desktopSizeProfile").get()).get(),
                                                "rdp.desktopSizeProfileCustom");
    const bool unchanged = same("rdp.desktopScaleProfile") && same("rdp.desktopSizeProfile") &&
                           (!custom || (same("rdp.desktopWidth") && same("rdp.desktopHeight")));
    if (!unchanged) {
        for (const char* key : {"rdp.desktopScaleProfile", "rdp.desktopSizeProfile", "rdp.desktopWidth",
                                "rdp.desktopHeight"})
            copy(key);
        requestDesktopResize();
    }
    if (!same("generic.appSpecificSettings")) copy("generic.appSpecificSettings");
}

void RDPConnection::setPerformanceProfile(const YString* profile)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    performanceProfile_ = profile ? YSmartPtr<YString>(const_cast<YString*>(profile)) : nullptr;
    lifecycle_.answered();
}
