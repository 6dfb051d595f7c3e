#include "Engine/ServerList/RFBSettings.h"

#include "Engine/ServerList/RFBServerSettingsKeys.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YResult.h"

using rfb_settings::addKeys;
using rfb_settings::sameText;
using rfb_settings::text;

const YClassName RFBSettings::kClassName = "RFBSettings";

namespace {

struct Encoding {
    int32_t number;
    const char* name;
};

constexpr Encoding kEncodings[] = {{2, "RRE"},   {4, "CoRRE"},   {5, "Hextile"}, {6, "Zlib"},
                                   {7, "Tight"}, {8, "ZlibHex"}, {9, "Ultra"},   {16, "ZRLE"}};
constexpr int32_t kDefaultEncodings[] = {6, 16, 8, 7, 5, 4, 2};

constexpr const char* kEncodingsKey = "generic.preferredEncodings";
constexpr const char* kBppKey = "generic.preferredBpp";
constexpr const char* kStrongestSecurityKey = "vnc.strongestSecurity";
constexpr const char* kPasswordKeys[] = {"vncPassword", "apple.password", "ultra.password", "plain.password"};

YSmartPtr<YArray> pair(YObject* first, bool enabled)
{
    return YArray::arrayWithObjects({first, YNumber::numberWithBool(enabled).get()});
}

// The enabled flag of a two-element pair, or null when the element is no such pair.
YSmartPtr<YNumber> pairFlag(const YArray* element)
{
    if (!element || element->count() != 2) return nullptr;
    return element->numberAtIndex(1);
}

// The stored [number, enabled] pairs as [name, enabled]; pairs without a known number are left out.
YSmartPtr<YMutableArray> publicEncodings(const YObject* stored)
{
    YSmartPtr<YMutableArray> result = YMutableArray::array();
    for (YSmartPtr<YArray> element : YForEach<YArray>(YCastPtr<YArray>(stored))) {
        YSmartPtr<YNumber> flag = pairFlag(element);
        YSmartPtr<YNumber> number = flag ? element->numberAtIndex(0) : nullptr;
        if (!number || number->isFloatingPoint()) continue;
        if (YSmartPtr<YString> name = RFBSettings::encodingName(number->longValue()))
            result->addObject(pair(name.get(), flag->boolValue()));
    }
    return result;
}

// The given [name, enabled] pairs as [number, enabled]; an unknown or missing name gives -1.
YSmartPtr<YMutableArray> storedEncodings(const YObject* given)
{
    YSmartPtr<YMutableArray> result = YMutableArray::array();
    for (YSmartPtr<YArray> element : YForEach<YArray>(YCastPtr<YArray>(given))) {
        YSmartPtr<YNumber> flag = pairFlag(element);
        if (!flag) continue;
        int32_t number = RFBSettings::encodingNumber(element->stringAtIndex(0));
        result->addObject(pair(YNumber::numberWithInt(number).get(), flag->boolValue()));
    }
    return result;
}

YSmartPtr<YMutableArray> defaultEncodings()
{
    YSmartPtr<YMutableArray> result = YMutableArray::array();
    for (int32_t number : kDefaultEncodings)
        result->addObject(pair(YNumber::numberWithInt(number).get(), true));
    return result;
}

} // namespace

RFBSettings::RFBSettings() = default;
RFBSettings::~RFBSettings() = default;

void* RFBSettings::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RFBServerSettings::cast(name);
}

void RFBSettings::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, RFBServerSettings::kClassName, &create,
                                                           1);
}

YObject* RFBSettings::create()
{
    return new RFBSettings;
}

bool RFBSettings::acceptsConnectionType(const YString* type) const
{
    return sameText(type, "connectionTypeVNC");
}

// Keys

YSmartPtr<YString> RFBSettings::encodingName(int64_t number)
{
    for (const Encoding& encoding : kEncodings)
        if (encoding.number == number) return text(encoding.name);
    return nullptr;
}

int32_t RFBSettings::encodingNumber(const YString* name)
{
    for (const Encoding& encoding : kEncodings)
        if (sameText(name, encoding.name)) return encoding.number;
    return -1;
}

YSmartPtr<YObject> RFBSettings::valueForKey(const YString* key) const
{
    if (sameText(key, kEncodingsKey)) {
        YSmartPtr<YObject> stored = dictionary()->objectForKey(key);
        return publicEncodings(stored ? stored : defaultValueForKey(key));
    }
    // The groups are read as stored; this kind has no fallback to the older single group.
    if (sameText(key, "categories")) return dictionary()->objectForKey(key);
    return RFBServerSettings::valueForKey(key);
}

void RFBSettings::storeEncodings(YObject* value)
{
    YSmartPtr<YString> key = text(kEncodingsKey);
    if (!value) {
        dictionary()->removeObjectForKey(key);
        return;
    }
    dictionary()->setObjectForKey(storedEncodings(value), key);
}

void RFBSettings::storeServerType(YObject* value)
{
    YSmartPtr<YString> key = text("serverType");
    const YString* type = YCastPtr<YString>(value);
    dictionary()->setOptionalObjectForKey(const_cast<YString*>(type), key);
    // The kinds that run on one system only tell the system; the others leave it as it is.
    if (sameText(type, "x11vnc")) setHostOS(text("linux"));
    if (sameText(type, "apple") || sameText(type, "serverType.vine")) setHostOS(text("macosx"));
}

YResult RFBSettings::setValueForKey(YObject* value, const YString* key)
{
    if (!key) return kYResultInvalidArguments;
    if (sameText(key, kEncodingsKey)) {
        storeEncodings(value);
    } else if (sameText(key, kBppKey)) {
        const YNumber* bpp = YCastPtr<YNumber>(value);
        int64_t depth = bpp && bpp->isInteger() ? bpp->longValue() : 0;
        if (depth == 8 || depth == 16 || depth == 32)
            dictionary()->setObjectForKey(YNumber::numberWithInt(static_cast<int32_t>(depth)),
                                          const_cast<YString*>(key));
        else
            dictionary()->removeObjectForKey(key);
    } else if (sameText(key, "serverType")) {
        storeServerType(value);
    } else {
        return RFBServerSettings::setValueForKey(value, key);
    }
    fillBaseDefaults();
    fillDefaults();
    return kYResultOK;
}

void RFBSettings::fillDefaults()
{
    // Apple servers do not offer 8 bits per pixel.
    if (isAppleServer() && preferredBppValue() == 8) setPreferredBpp(YNumber::numberWithInt(16));
    fillBaseDefaults();
}

void RFBSettings::addSharedKeys(YMutableArray* keys) const
{
    addKeys(keys, {"port", "ard.port", "securityType", "serverType", "hostOS", "vnc.keyboardMode",
                   "apple.keyboardModeSendClipboard", "apple.autoUpdateFramebuffer", "droid.keyboardType",
                   "serverKeyboardLayout", "wantsCursorBitmap", "wantsCursorPosition"});
}

void RFBSettings::addDeviceKeys(YMutableArray* keys) const
{
    addKeys(keys, {kEncodingsKey, kBppKey, "apple.qualityLevel", "apple.serverScalingEnabled",
                   "apple.encryptionMode", "vnc.keyboardType", "apple.activeDisplayID"});
    // What this machine's sessions learnt of the servers: the identities the user accepted and
    // the strongest security each server used, so that a later start still tells a changed or
    // weaker server from a known one.
    addKeys(keys, {"vnc.pinnedServerIdentities", kStrongestSecurityKey});
}

YSmartPtr<YObject> RFBSettings::defaultValueForKey(const YString* key) const
{
    if (!key) return nullptr;
    if (sameText(key, kEncodingsKey)) return defaultEncodings();
    if (sameText(key, "securityType")) return YNumber::numberWithInt(kSecurityTypeAsk);
    if (sameText(key, kBppKey)) return YNumber::numberWithInt(16);
    if (sameText(key, "apple.activeDisplayID")) return YNumber::numberWithUnsignedInt(kAllDisplays);
    static const char* const kTexts[][2] = {
        {"serverType", "serverType.auto"},
        {"vnc.keyboardMode", "vnc.keyboardModeUnicode"},
        {"vnc.keyboardType", "vnc.keyboardTypeANSI"},
        {"apple.qualityLevel", "apple.qualityLevelHigh"},
        {"apple.encryptionMode", "apple.encryptionMode.passwordsAndKeys"},
        {"apple.displayType", "apple.hardwareDisplay"},
    };
    for (const auto& entry : kTexts)
        if (sameText(key, entry[0])) return text(entry[1]);
    static const char* const kTrue[] = {"needStoreAuth", "wantsCursorBitmap", "wantsCursorPosition",
                                        "apple.serverScalingEnabled", "apple.autoUpdateFramebuffer"};
    for (const char* name : kTrue)
        if (sameText(key, name)) return YNumber::numberTrue();
    if (sameText(key, "apple.keyboardModeSendClipboard")) return YNumber::numberFalse();
    return nullptr;
}

YSmartPtr<YArray> RFBSettings::secretKeys() const
{
    YSmartPtr<YMutableArray> keys = YMutableArray::arrayWithArray(RFBServerSettings::secretKeys());
    addKeys(keys, {"vncPassword", "apple.username", "apple.password", "ultra.username", "ultra.password",
                   "plain.username", "plain.password"});
    return keys;
}

// Credentials

namespace {

// One security type's keys: the entry's and the keychain dictionary's.
struct CredentialKeys {
    int32_t type;
    const char* username;
    const char* password;
    const char* storedUsername;
    const char* storedPassword;
};

constexpr CredentialKeys kLoginKeys[] = {
    {RFBSettings::kSecurityTypeApple, "apple.username", "apple.password", "appleUsername", "applePassword"},
    {RFBSettings::kSecurityTypeUltraMSLogon, "ultra.username", "ultra.password", "ultraUsername",
     "ultraPassword"},
    {RFBSettings::kSecurityTypeVeNCryptPlain, "plain.username", "plain.password", "plainUsername",
     "plainPassword"},
};

const CredentialKeys* loginKeys(int32_t type)
{
    for (const CredentialKeys& keys : kLoginKeys)
        if (keys.type == type) return &keys;
    return nullptr;
}

} // namespace

void RFBSettings::importCredentials(const YDictionary* credentials)
{
    if (!credentials) return;
    // Written to the dictionary itself: what was stored is no change to store again.
    int32_t type = securityType();
    if (type == kSecurityTypeVNC) {
        if (YSmartPtr<YString> password = credentials->stringForKey(text("vncPassword")))
            dictionary()->setObjectForKey(password, text("vncPassword"));
        return;
    }
    const CredentialKeys* keys = loginKeys(type);
    if (!keys) return;
    YSmartPtr<YString> username = credentials->stringForKey(text(keys->storedUsername));
    if (!username) return;
    dictionary()->setObjectForKey(username, text(keys->username));
    dictionary()->setOptionalObjectForKey(credentials->stringForKey(text(keys->storedPassword)),
                                          text(keys->password));
}

void RFBSettings::exportCredentials(YMutableDictionary* credentials) const
{
    if (!credentials || !needStoreAuth()) return;
    int32_t type = securityType();
    if (type == kSecurityTypeVNC) {
        if (YSmartPtr<YString> password = vncPassword())
            credentials->setObjectForKey(password, text("vncPassword"));
        return;
    }
    const CredentialKeys* keys = loginKeys(type);
    if (!keys) return;
    YSmartPtr<YString> username = stringForKey(text(keys->username));
    YSmartPtr<YString> password = stringForKey(text(keys->password));
    if (!username || !password) return;
    credentials->setObjectForKey(username, text(keys->storedUsername));
    credentials->setObjectForKey(password, text(keys->storedPassword));
}

bool RFBSettings::needStoreAuth() const
{
    int32_t type = securityType();
    if (type == 31 || type == 32) return false;
    return boolForKey(text("needStoreAuth"));
}

void RFBSettings::setNeedStoreAuth(bool store)
{
    markCredentialsChanged();
    setBool(store, text("needStoreAuth"));
}

void RFBSettings::takeCredentialsOf(const RFBSettings* other)
{
    if (!other || !other->needStoreAuth()) return;
    other->loadCredentialsIfNeeded();
    const int32_t type = other->securityType();
    setSecurityType(type);
    if (type == kSecurityTypeVNC) {
        setVncPassword(other->vncPassword());
    } else if (const CredentialKeys* keys = loginKeys(type)) {
        setSecret(other->stringForKey(text(keys->username)), keys->username);
        setSecret(other->stringForKey(text(keys->password)), keys->password);
    }
    setNeedStoreAuth(true);
}

void RFBSettings::clearCredentials()
{
    // Loaded first, so that a later read does not bring the stored passwords back.
    loadCredentialsIfNeeded();
    dictionary()->removeObjectForKey(text("securityType"));
    for (const char* key : kPasswordKeys) {
        markCredentialsChanged();
        dictionary()->removeObjectForKey(text(key));
    }
}

void RFBSettings::prepareCredentialsForSave()
{
    RFBServerSettings::prepareCredentialsForSave();
    if (needStoreAuth()) return;
    loadCredentialsIfNeeded();
    for (const char* key : kPasswordKeys) {
        markCredentialsChanged();
        dictionary()->removeObjectForKey(text(key));
    }
}

YSmartPtr<YString> RFBSettings::accountName() const
{
    const CredentialKeys* keys = loginKeys(securityType());
    return keys ? stringForKey(text(keys->username)) : nullptr;
}

// URL and command parameters

void RFBSettings::applyCredentialParameters(const YDictionary* parameters)
{
    auto parameter = [parameters](const char* name) { return parameters->stringForKey(text(name)); };
    // Loaded before the type changes, so that the stored secrets of the old type are the ones read.
    if (YSmartPtr<YString> password = parameter("vncPassword")) {
        loadCredentialsIfNeeded();
        setSecurityType(kSecurityTypeVNC);
        setVncPassword(password);
    } else if (YSmartPtr<YString> apple = parameter("appleUsername")) {
        loadCredentialsIfNeeded();
        setSecurityType(kSecurityTypeApple);
        setAppleUsername(apple, parameter("applePassword"));
    } else if (YSmartPtr<YString> ultra = parameter("ultraUsername")) {
        loadCredentialsIfNeeded();
        setSecurityType(kSecurityTypeUltraMSLogon);
        setUltraUsername(ultra, parameter("ultraPassword"));
    } else if (YSmartPtr<YString> plain = parameter("unixUsername")) {
        loadCredentialsIfNeeded();
        setSecurityType(kSecurityTypeVeNCryptPlain);
        setPlainUsername(plain, parameter("unixPassword"));
    } else if (YSmartPtr<YString> secret = urlUserInfo(parameters, "urlPassword")) {
        // The URL's own user information ("vnc://:secret@host", "vnc://user:secret@host"): a
        // password alone is the VNC password, a user with it the Mac's account login.
        loadCredentialsIfNeeded();
        if (YSmartPtr<YString> user = urlUserInfo(parameters, "urlUser")) {
            setSecurityType(kSecurityTypeApple);
            setAppleUsername(user, secret);
        } else {
            setSecurityType(kSecurityTypeVNC);
            setVncPassword(secret);
        }
    }
}

void RFBSettings::applyURLParameters(const YDictionary* parameters)
{
    if (!parameters) return;
    YSmartPtr<YNumber> port = parameters->numberForKey(text("urlPort"));
    if (!port) port = parameters->numberForKey(text("port"));
    if (port) setInt(port->intValue(), text("port"));
    applyCredentialParameters(parameters);
    RFBServerSettings::applyURLParameters(parameters);
}

// Typed accessors

int64_t RFBSettings::port() const
{
    YSmartPtr<YNumber> number = numberForKey(text("port"));
    return number ? number->intValue() : 5900;
}

void RFBSettings::setPort(int32_t port)
{
    dictionary()->setObjectForKey(YNumber::numberWithInt(port), text("port"));
}

int32_t RFBSettings::securityType() const
{
    YSmartPtr<YNumber> number = numberForKey(text("securityType"));
    return number ? number->intValue() : kSecurityTypeAsk;
}

void RFBSettings::setSecurityType(int32_t type)
{
    if (type < 0)
        dictionary()->removeObjectForKey(text("securityType"));
    else
        dictionary()->setObjectForKey(YNumber::numberWithInt(type), text("securityType"));
}

bool RFBSettings::hasSecurityType() const
{
    return valueForKey(text("securityType")) != nullptr;
}

void RFBSettings::setSecret(const YString* value, const char* key)
{
    loadCredentialsIfNeeded();
    markCredentialsChanged();
    dictionary()->setOptionalObjectForKey(const_cast<YString*>(value), text(key));
}

void RFBSettings::setStringDirect(const YString* value, const char* key)
{
    dictionary()->setOptionalObjectForKey(const_cast<YString*>(value), text(key));
}

void RFBSettings::setBoolDirect(bool flag, const char* key)
{
    dictionary()->setBoolForKey(flag, text(key));
}

#define RFB_STRING_READER(getter, key)                                                                       \
    YSmartPtr<YString> RFBSettings::getter() const                                                           \
    {                                                                                                        \
        return stringForKey(text(key));                                                                      \
    }

RFB_STRING_READER(vncPassword, "vncPassword")
RFB_STRING_READER(applePassword, "apple.password")
RFB_STRING_READER(ultraPassword, "ultra.password")
RFB_STRING_READER(plainPassword, "plain.password")
RFB_STRING_READER(appleUsername, "apple.username")
RFB_STRING_READER(ultraUsername, "ultra.username")
RFB_STRING_READER(plainUsername, "plain.username")
RFB_STRING_READER(serverType, "serverType")
RFB_STRING_READER(appleQualityLevel, "apple.qualityLevel")
RFB_STRING_READER(appleEncryptionMode, "apple.encryptionMode")
RFB_STRING_READER(appleDisplayType, "apple.displayType")
RFB_STRING_READER(vncKeyboardMode, "vnc.keyboardMode")

#undef RFB_STRING_READER

bool RFBSettings::hasVncPassword() const
{
    YSmartPtr<YString> password = vncPassword();
    return password && password->length() > 0;
}

void RFBSettings::setVncPassword(const YString* password)
{
    setSecret(password, "vncPassword");
}

void RFBSettings::setApplePassword(const YString* password)
{
    setSecret(password, "apple.password");
}

void RFBSettings::setUltraPassword(const YString* password)
{
    setSecret(password, "ultra.password");
}

void RFBSettings::setPlainPassword(const YString* password)
{
    setSecret(password, "plain.password");
}

void RFBSettings::setAppleUsername(const YString* username, const YString* password)
{
    setSecret(username, "apple.username");
    setApplePassword(password);
}

void RFBSettings::setUltraUsername(const YString* username, const YString* password)
{
    setSecret(username, "ultra.username");
    setUltraPassword(password);
}

void RFBSettings::setPlainUsername(const YString* username, const YString* password)
{
    setSecret(username, "plain.username");
    setPlainPassword(password);
}

int64_t RFBSettings::ardPort() const
{
    YSmartPtr<YNumber> number = numberForKey(text("ard.port"));
    return number ? number->longValue() : 3283;
}

void RFBSettings::setArdPort(int64_t port)
{
    setInt64(port, text("ard.port"));
}

void RFBSettings::setServerType(const YString* type)
{
    setValueForKey(const_cast<YString*>(type), text("serverType"));
}

bool RFBSettings::isAppleServer() const
{
    return sameText(connectionType(), "connectionTypeVNC") && sameText(serverType(), "apple");
}

bool RFBSettings::canScaleOnServer() const
{
    return isAppleServer() && !isAppleServer10_4();
}

void RFBSettings::setHostOS(const YString* system)
{
    setStringDirect(system, "hostOS");
}

YSmartPtr<YArray> RFBSettings::preferredEncodings() const
{
    return YCast<YArray>(valueForKey(text(kEncodingsKey)).get());
}

void RFBSettings::setPreferredEncodings(const YArray* encodings)
{
    if (!encodings) {
        dictionary()->removeObjectForKey(text(kEncodingsKey));
        return;
    }
    setValueForKey(YArray::arrayWithArray(encodings), text(kEncodingsKey));
}

YSmartPtr<YArray> RFBSettings::supportedSecurityTypes() const
{
    return YCast<YArray>(valueForKey(text("supportedSecurityTypes")).get());
}

void RFBSettings::setSupportedSecurityTypes(const YArray* types)
{
    dictionary()->setOptionalObjectForKey(const_cast<YArray*>(types), text("supportedSecurityTypes"));
}

YSmartPtr<YArray> RFBSettings::supportedEncodings() const
{
    return YCast<YArray>(valueForKey(text("supportedEncodings")).get());
}

void RFBSettings::setSupportedEncodings(const YArray* encodings)
{
    dictionary()->setOptionalObjectForKey(const_cast<YArray*>(encodings), text("supportedEncodings"));
}

YSmartPtr<YNumber> RFBSettings::preferredBpp() const
{
    return numberForKey(text(kBppKey));
}

int32_t RFBSettings::preferredBppValue() const
{
    YSmartPtr<YNumber> bpp = preferredBpp();
    return bpp ? bpp->intValue() : 16;
}

void RFBSettings::setPreferredBpp(const YNumber* bpp)
{
    setValueForKey(const_cast<YNumber*>(bpp), text(kBppKey));
}

void RFBSettings::setAppleQualityLevel(const YString* level)
{
    setValueForKey(const_cast<YString*>(level), text("apple.qualityLevel"));
}

void RFBSettings::setAppleEncryptionMode(const YString* mode)
{
    setStringDirect(mode, "apple.encryptionMode");
}

void RFBSettings::setAppleDisplayType(const YString* type)
{
    if (type) setStringDirect(type, "apple.displayType");
}

void RFBSettings::setVncKeyboardMode(const YString* mode)
{
    setStringDirect(mode, "vnc.keyboardMode");
}

#define RFB_BOOL_ACCESSORS(getter, setter, key)                                                              \
    bool RFBSettings::getter() const                                                                         \
    {                                                                                                        \
        return boolForKey(text(key));                                                                        \
    }                                                                                                        \
    void RFBSettings::setter(bool flag)                                                                      \
    {                                                                                                        \
        setBoolDirect(flag, key);                                                                            \
    }

RFB_BOOL_ACCESSORS(isAppleServerScalingEnabled, setAppleServerScalingEnabled, "apple.serverScalingEnabled")
RFB_BOOL_ACCESSORS(autoUpdateFramebuffer, setAutoUpdateFramebuffer, "apple.autoUpdateFramebuffer")
RFB_BOOL_ACCESSORS(appleKeyboardModeSendClipboard, setAppleKeyboardModeSendClipboard,
                   "apple.keyboardModeSendClipboard")
RFB_BOOL_ACCESSORS(isDisplayTypeSupported, setDisplayTypeSupported, "apple.displayTypeSupported")
RFB_BOOL_ACCESSORS(isAppleServer10_4, setAppleServer10_4, "apple.appleServer10_4")
RFB_BOOL_ACCESSORS(wantsCursorBitmap, setWantsCursorBitmap, "wantsCursorBitmap")
RFB_BOOL_ACCESSORS(wantsCursorPosition, setWantsCursorPosition, "wantsCursorPosition")
RFB_BOOL_ACCESSORS(isFileTransferAvailable, setFileTransferAvailable, "fileTransfer.isFileTransferAvailable")
RFB_BOOL_ACCESSORS(isDraggingAvailable, setDraggingAvailable, "isDraggingAvailable")

#undef RFB_BOOL_ACCESSORS

// Displays

YSmartPtr<YArray> RFBSettings::displayList() const
{
    return YCast<YArray>(valueForKey(text("apple.display.list")).get());
}

void RFBSettings::setDisplayList(const YArray* displays)
{
    dictionary()->setOptionalObjectForKey(const_cast<YArray*>(displays), text("apple.display.list"));
}

bool RFBSettings::hasMultipleDisplays() const
{
    // The combined desktop and at least two displays.
    YSmartPtr<YArray> displays = displayList();
    return displays && displays->count() > 2;
}

int32_t RFBSettings::activeDisplayID() const
{
    YSmartPtr<YNumber> number = numberForKey(text("apple.activeDisplayID"));
    return static_cast<int32_t>(number ? number->unsignedIntValue() : kAllDisplays);
}

void RFBSettings::setActiveDisplayID(int32_t displayID)
{
    dictionary()->setObjectForKey(YNumber::numberWithUnsignedInt(static_cast<uint32_t>(displayID)),
                                  text("apple.activeDisplayID"));
}

YSmartPtr<YString> RFBSettings::protocolName() const
{
    return text(isAppleServer() ? "Screen Sharing" : "VNC");
}

namespace {

// The kept form of each level, in level order.
constexpr const char* kSecurityLevelNames[] = {"none", "anonymousTLS", "certificateTLS"};

} // namespace

int32_t RFBSettings::strongestSecurityLevel(const YString* serverKey) const
{
    if (!serverKey) return kSecurityLevelUnknown;
    YSmartPtr<YObject> value = valueForKey(text(kStrongestSecurityKey));
    YDictionary* table = YCastPtr<YDictionary>(value.get());
    YSmartPtr<YString> kept = table ? table->objectForKeyAs<YString>(serverKey) : nullptr;
    for (int32_t level = kSecurityLevelNone; level <= kSecurityLevelCertificateTLS; ++level)
        if (sameText(kept.get(), kSecurityLevelNames[level])) return level;
    return kSecurityLevelUnknown;
}

void RFBSettings::setStrongestSecurityLevel(const YString* serverKey, int32_t level)
{
    if (!serverKey) return;
    YSmartPtr<YObject> value = valueForKey(text(kStrongestSecurityKey));
    YDictionary* old = YCastPtr<YDictionary>(value.get());
    YSmartPtr<YMutableDictionary> table =
        old ? YMutableDictionary::dictionaryWithDictionary(old) : YMutableDictionary::dictionary();
    if (level < kSecurityLevelNone || level > kSecurityLevelCertificateTLS)
        table->removeObjectForKey(serverKey);
    else
        table->setObjectForKey(text(kSecurityLevelNames[level]).get(), const_cast<YString*>(serverKey));
    setValueForKey(table, text(kStrongestSecurityKey));
}

const char* RFBSettings::securityLevelText(int32_t level)
{
    switch (level) {
    case kSecurityLevelNone:
        return "no encryption";
    case kSecurityLevelAnonymousTLS:
        return "anonymous TLS (encrypted, identity not checked)";
    case kSecurityLevelCertificateTLS:
        return "TLS with a checked certificate";
    default:
        return "unknown";
    }
}
