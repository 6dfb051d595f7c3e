/*
 * Supplies what an RDP entry adds to RFBServerSettings: the keys it shares or keeps per device,
 * their defaults, and the path of its secrets to and from the keychain dictionary. All values live
 * in the one dictionary of the entry, and secrets join it late, through loadCredentialsIfNeeded
 * and importCredentials. Code that removes secrets therefore loads them first and then marks them
 * changed, so that the next save rewrites the stored item. The switches for the gateway and for
 * storing credentials decide which secrets are copied.
 */
#include "Engine/ServerList/RDPSettings.h"

#include "Engine/ServerList/RFBServerSettingsKeys.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"

#include <initializer_list>

using rfb_settings::addKeys;
using rfb_settings::isEmpty;
using rfb_settings::isOneOf;
using rfb_settings::sameText;
using rfb_settings::text;

const YClassName RDPSettings::kClassName = "RDPSettings";

namespace {

// One secret of the entry and its name in the keychain dictionary.
struct StoredKey {
    // Key under which the entry's own dictionary holds the value.
    const char* key;
    // Name in the keychain dictionary. Items already saved use it, so renaming it would make their
    // values unfindable.
    const char* stored;
};

// Exported as a group, and only while needStoreAuth holds.
constexpr StoredKey kComputerCredentials[] = {
    {"rdp.domain", "rdpDomain"}, {"rdp.username", "rdpUsername"}, {"rdp.password", "rdpPassword"}};
// Kept apart from the computer's credentials because these depend on the gateway being enabled and
// have a storing switch of their own.
constexpr StoredKey kGatewayCredentials[] = {{"rdp.tsgDomain", "rdpGatewayDomain"},
                                             {"rdp.tsgUsername", "rdpGatewayUsername"},
                                             {"rdp.tsgPassword", "rdpGatewayPassword"}};

} // namespace

RDPSettings::RDPSettings() = default;
RDPSettings::~RDPSettings() = default;

// Answers for its own class name and passes other names up to the base class.
void* RDPSettings::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RFBServerSettings::cast(name);
}

void RDPSettings::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, RFBServerSettings::kClassName, &create,
                                                           1);
}

YObject* RDPSettings::create()
{
    return new RDPSettings;
}

bool RDPSettings::acceptsConnectionType(const YString* type) const
{
    return sameText(type, "connectionTypeRDP");
}

// Keys

void RDPSettings::addSharedKeys(YMutableArray* keys) const
{
    addKeys(keys, {"rdp.port", "rdp.tsgEnabled"});
    // Details of the gateway, and of the remote app below, are listed only while their switch is
    // on. The switch itself is listed either way, so that "off" is carried too.
    if (boolForKey(text("rdp.tsgEnabled")))
        addKeys(keys, {"rdp.tsgHost", "rdp.tsgPort", "rdp.tsgBypassLocal", "rdp.tsgUseSameCredentials"});
    addKeys(keys, {"rdpTsg.UID", "rdp.remoteAppMode"});
    if (boolForKey(text("rdp.remoteAppMode")))
        addKeys(keys, {"rdp.remoteAppProgram", "rdp.remoteAppCmdLine", "rdp.remoteAppWorkDir"});
    addKeys(keys, {"rdp.tsmfEnabled", "rdp.alternateShell", "rdp.shellWorkingDirectory"});
}

// The names, domains and passwords from secretKeys are left out of this list; they travel through
// the credential methods instead.
void RDPSettings::addDeviceKeys(YMutableArray* keys) const
{
    addKeys(keys, {"rdp.tsgNeedStoreAuth",
                   "rdp.desktopSizeProfile",
                   "rdp.desktopScaleProfile",
                   "rdp.desktopWidth",
                   "rdp.desktopHeight",
                   "rdp.consoleSession",
                   "rdp.negotiateSecurityLayer",
                   "rdp.performanceProfile",
                   "rdp.colorDepth",
                   "rdp.enableWallpaper",
                   "rdp.enableFullWindowDrag",
                   "rdp.enableMenuAnimations",
                   "rdp.enableTheming",
                   "rdp.enableCursorShadow",
                   "rdp.enableCursorSettings",
                   "rdp.enableFontSmoothing",
                   "rdp.enableDesktopComposition",
                   "rdp.keyboardMode",
                   "serverKeyboardLayout",
                   "rdp.enableNSCodec",
                   "rdp.enableRemoteFX",
                   "rdp.RemoteFXMode",
                   "rdp.enableEGFX",
                   "rdp.redirectSound",
                   "rdp.redirectSoundRecording",
                   "rdp.redirectPrinters",
                   "rdp.redirectFilesMode",
                   "rdp.redirectDisksCustomFolder",
                   "rdp.redirectDisksCustomFolderBookmark",
                   "rdp.compression",
                   "rdp.certStore"});
}

// Texts are looked up first, then sizes and colour depth, then the switches. The base class is not
// asked, so a key without a match gets null.
YSmartPtr<YObject> RDPSettings::defaultValueForKey(const YString* key) const
{
    if (!key) return nullptr;
    static const char* const kTexts[][2] = {
        {"rdp.keyboardMode", "vnc.keyboardModeUnicode"},
        {"rdp.desktopSizeProfile", "rdp.desktopSizeProfileAutofit"},
        {"rdp.desktopScaleProfile", "rdp.desktopScaleProfileAuto"},
        {"rdp.performanceProfile", "rdp.performanceProfileAuto"},
        {"rdp.RemoteFXMode", "rdp.RemoteFXMode.video"},
        {"rdp.redirectSound", "rdp.redirectSoundQualityDynamic"},
        {"rdp.redirectFilesMode", "rdp.redirectDisksMode.none"},
    };
    for (const auto& entry : kTexts)
        if (sameText(key, entry[0])) return text(entry[1]);
    if (sameText(key, "rdp.desktopWidth")) return YNumber::numberWithInt(1024);
    if (sameText(key, "rdp.desktopHeight")) return YNumber::numberWithInt(768);
    if (sameText(key, "rdp.colorDepth")) return YNumber::numberWithInt(32);
    if (isOneOf(key, {"rdp.needStoreAuth", "rdp.tsgNeedStoreAuth", "rdp.enableWallpaper",
                      "rdp.enableFullWindowDrag", "rdp.enableMenuAnimations", "rdp.enableTheming",
                      "rdp.enableCursorShadow", "rdp.enableCursorSettings", "rdp.enableFontSmoothing",
                      "rdp.negotiateSecurityLayer"}))
        return YNumber::numberTrue();
    // Among the switches that start off are sound recording and printer sharing, which an imported
    // file may not turn on without the user's consent.
    if (isOneOf(key,
                {"rdp.consoleSession", "rdp.enableDesktopComposition", "rdp.compression", "rdp.enableNSCodec",
                 "rdp.enableRemoteFX", "rdp.enableEGFX", "rdp.enableUSBDR", "rdp.tsmfEnabled",
                 "rdp.redirectSoundRecording", "rdp.redirectPrinters", "rdp.remoteAppMode"}))
        return YNumber::numberFalse();
    return nullptr;
}

// Extends the base list with the same six keys as the two StoredKey tables. User names and domains
// count as secrets here, not just passwords. Keep the list and the tables in step.
YSmartPtr<YArray> RDPSettings::secretKeys() const
{
    YSmartPtr<YMutableArray> keys = YMutableArray::arrayWithArray(RFBServerSettings::secretKeys());
    addKeys(keys, {"rdp.domain", "rdp.username", "rdp.password", "rdp.tsgUsername", "rdp.tsgPassword",
                   "rdp.tsgDomain"});
    return keys;
}

// Credentials

void RDPSettings::importCredentials(const YDictionary* credentials)
{
    if (!credentials) return;
    // Written to the dictionary itself: what was stored is no change to store again.
    auto import = [this, credentials](const StoredKey& entry) {
        // A name missing from the stored item leaves the entry's present value alone instead of
        // erasing it.
        if (YSmartPtr<YObject> value = credentials->objectForKey(text(entry.stored)))
            dictionary()->setObjectForKey(value, text(entry.key));
    };
    for (const StoredKey& entry : kComputerCredentials)
        import(entry);
    // The switch is read from the entry, so it has to be in place before the credentials are
    // imported, or the gateway's part is skipped.
    if (!boolForKey(text("rdp.tsgEnabled"))) return;
    for (const StoredKey& entry : kGatewayCredentials)
        import(entry);
}

// Copies only values that exist. With storing switched off, the user name and domain are left out
// along with the password.
void RDPSettings::exportCredentials(YMutableDictionary* credentials) const
{
    if (!credentials) return;
    auto exportKey = [this, credentials](const StoredKey& entry) {
        if (YSmartPtr<YObject> value = valueForKey(text(entry.key)))
            credentials->setObjectForKey(value, text(entry.stored));
    };
    if (needStoreAuth())
        for (const StoredKey& entry : kComputerCredentials)
            exportKey(entry);
    // Needs both switches: credentials of a disabled gateway are not written even if storing them
    // is allowed.
    if (boolForKey(text("rdp.tsgEnabled")) && boolForKey(text("rdp.tsgNeedStoreAuth")))
        for (const StoredKey& entry : kGatewayCredentials)
            exportKey(entry);
}

// A missing flag means yes, so an entry on which the choice was never made stores its credentials.
bool RDPSettings::needStoreAuth() const
{
    YSmartPtr<YNumber> flag = dictionary()->numberForKey(text("rdp.needStoreAuth"));
    return !flag || flag->boolValue();
}

// The flag decides what exportCredentials writes, so changing it calls for a new save of the item
// even when no secret has changed.
void RDPSettings::setNeedStoreAuth(bool store)
{
    markCredentialsChanged();
    setBool(store, text("rdp.needStoreAuth"));
}

void RDPSettings::clearCredentials()
{
    // Loaded first, so that a later read does not bring the stored passwords back.
    loadCredentialsIfNeeded();
    markCredentialsChanged();
    // User names and domains stay, so the user only has to type the passwords again. The
    // certificate store is cleared with them.
    for (const char* key : {"rdp.password", "rdp.tsgPassword", "rdp.certStore"})
        dictionary()->removeObjectForKey(text(key));
}

void RDPSettings::prepareCredentialsForSave()
{
    RFBServerSettings::prepareCredentialsForSave();
    bool dropPassword = !needStoreAuth();
    bool dropGatewayPassword = !boolForKey(text("rdp.tsgNeedStoreAuth"));
    // When both passwords are to be kept, the credentials are neither loaded nor marked as
    // changed.
    if (!dropPassword && !dropGatewayPassword) return;
    loadCredentialsIfNeeded();
    // A stored password that is no longer wanted goes from the item at this save.
    markCredentialsChanged();
    // Each password follows its own switch: with storing off for the computer and on for the
    // gateway, only rdp.password goes. The user name stays in the entry although it is not
    // exported.
    if (dropPassword) dictionary()->removeObjectForKey(text("rdp.password"));
    if (dropGatewayPassword) dictionary()->removeObjectForKey(text("rdp.tsgPassword"));
}

// Joins the parts that the import splits: CORP and alice give "CORP\alice". Without a domain the
// plain user name is returned, and without a user name the result is null even if a domain is set.
YSmartPtr<YString> RDPSettings::accountName() const
{
    loadCredentialsIfNeeded();
    YSmartPtr<YString> username = stringForKey(text("rdp.username"));
    YSmartPtr<YString> domain = stringForKey(text("rdp.domain"));
    if (!username || isEmpty(domain)) return username;
    return domain->stringByAppendingString(text("\\"))->stringByAppendingString(username);
}

// Port and names

int64_t RDPSettings::port() const
{
    // The standard RDP port stands in here because defaultValueForKey has no default for this key.
    YSmartPtr<YNumber> number = numberForKey(text("rdp.port"));
    return number ? number->intValue() : 3389;
}

void RDPSettings::setPort(int32_t port)
{
    dictionary()->setObjectForKey(YNumber::numberWithLongLong(port), text("rdp.port"));
}

YSmartPtr<YString> RDPSettings::protocolName() const
{
    return text("RDP");
}
