#include "Engine/ServerList/RFBServerSettings.h"

#include "ZoduDideruz/NetScanner/HVCloudDomain.h"
#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/NetScanner/HVServerInfoConnection.h"
#include "Engine/ServerList/RFBServerSettingsKeys.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/AppServices/HVGlobalPolicy.h"
#include "ZoduDideruz/Keychain/YKeychain.h"

using rfb_settings::addKeys;
using rfb_settings::isEmpty;
using rfb_settings::kAuthPublicKey;
using rfb_settings::sameText;
using rfb_settings::text;

const YClassName RFBServerSettings::kClassName = "RFBServerSettings";

namespace {

// The wide-area domain under which Apple's Back to My Mac service named member computers.
constexpr const char* kBackToMyMacSuffix = ".members.btmm.icloud.com.";

} // namespace

RFBServerSettings::RFBServerSettings() = default;

RFBServerSettings::~RFBServerSettings()
{
    credentialStore_ = nullptr;
}

void* RFBServerSettings::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVCommonSettings::cast(name);
}

// Creation

YSmartPtr<RFBServerSettings> RFBServerSettings::createForType(const YString* type)
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    int64_t count = factory ? factory->implementationCount(true, kClassName) : 0;
    for (int64_t variant = 0; variant < count; ++variant) {
        YSmartPtr<YObject> made = factory->createInstance(true, kClassName, variant);
        YSmartPtr<RFBServerSettings> kind = YCast<RFBServerSettings>(made.get());
        if (kind && kind->acceptsConnectionType(type)) return kind;
    }
    return YMake<RFBServerSettings>();
}

YSmartPtr<RFBServerSettings> RFBServerSettings::settingsWithDictionary(const YDictionary* dictionary,
                                                                       const YDictionary* extra,
                                                                       bool credentialsLoaded)
{
    YSmartPtr<YString> type = dictionary ? dictionary->stringForKey(text("connectionType")) : nullptr;
    YSmartPtr<RFBServerSettings> settings = createForType(type);
    settings->initWithDictionary(dictionary, extra, credentialsLoaded);
    return settings;
}

YSmartPtr<RFBServerSettings> RFBServerSettings::settingsWithType(const YString* type, const YString* name,
                                                                 const YString* address)
{
    YSmartPtr<RFBServerSettings> settings = createForType(type);
    settings->initWithType(type, name, address);
    return settings;
}

YSmartPtr<RFBServerSettings>
RFBServerSettings::cloudSettingsWithType(const YString* type, const YString* name, const YString* machineUID)
{
    YSmartPtr<RFBServerSettings> settings = settingsWithType(type, name, machineUID);
    settings->setAgentMachineUID(machineUID);
    settings->setAgentKind(text("agent.useCloud"));
    return settings;
}

void RFBServerSettings::initWithDictionary(const YDictionary* dictionary, const YDictionary* extra,
                                           bool credentialsLoaded)
{
    credentialsLoaded_ = credentialsLoaded;
    YSmartPtr<YMutableDictionary> keys = dictionary ? YMutableDictionary::dictionaryWithDictionary(dictionary)
                                                    : YMutableDictionary::dictionary();
    if (extra) keys->addEntriesFromDictionary(extra);
    setDictionary(keys);
    credentialsChanged_ = holdsSecret();
    fillBaseDefaults();
}

void RFBServerSettings::initWithType(const YString* type, const YString* name, const YString* address)
{
    dictionary()->setOptionalObjectForKey(const_cast<YString*>(type), text("connectionType"));
    setName(name);
    setAddress(address);
    fillBaseDefaults();
}

namespace {

YSmartPtr<YString> withKind(const YString* name, const char* kind)
{
    YSmartPtr<YString> base = name ? YSmartPtr<YString>(const_cast<YString*>(name)) : YString::string();
    return base->stringByAppendingString(text(kind));
}

} // namespace

YSmartPtr<RFBServerSettings>
RFBServerSettings::settingsFromScan(HVServerInfo* info, HVServerInfoConnection* offer, bool appendKind)
{
    if (!info) return nullptr;
    YSmartPtr<YString> name = info->name();
    YSmartPtr<YString> machineUID = info->cloudMachineUID();
    YSmartPtr<RFBServerSettings> settings;
    if (offer) {
        YSmartPtr<YString> type = offer->connectionType();
        if (sameText(type, "connectionTypeVNC") || sameText(type, "connectionTypeRDP")) {
            if (appendKind) name = withKind(name, sameText(type, "connectionTypeVNC") ? " (VNC)" : " (RDP)");
            settings = settingsWithType(type, name, info->host());
        } else if (sameText(type, "connectionTypeHVP")) {
            if (appendKind) name = withKind(name, " (VESK)");
            settings = machineUID ? cloudSettingsWithType(type, name, machineUID)
                                  : settingsWithType(type, name, info->host());
        } else if (sameText(type, "connectionTypeSSH")) {
            settings = settingsWithType(type, name, info->host());
        } else {
            return nullptr;
        }
        settings->setPort(static_cast<int32_t>(offer->port()));
    } else {
        settings = settingsWithType(text("connectionTypeUnknown"), name, info->host());
    }
    if (machineUID) settings->setAgentKind(text("agent.useCloud"));
    settings->setScannedServerInfo(info);
    settings->setScannedServerInfoConnection(offer);
    return settings;
}

YSmartPtr<RFBServerSettings> RFBServerSettings::copyOf(const RFBServerSettings* settings)
{
    return settings ? YCast<RFBServerSettings>(settings->copy().get()) : nullptr;
}

YSmartPtr<YObject> RFBServerSettings::copy() const
{
    YSmartPtr<RFBServerSettings> result = settingsWithDictionary(dictionary(), nullptr, credentialsLoaded_);
    result->setCredentialStore(credentialStore_);
    // The copy holds the same secrets, so it misses the same stored ones.
    result->credentialsUnseen_ = credentialsUnseen_;
    return result;
}

bool RFBServerSettings::isEqual(const YObject* other) const
{
    const RFBServerSettings* that = YCastPtr<RFBServerSettings>(other);
    if (!that) return false;
    if (that == this) return true;
    if (!sharedKeysDictionary()->isEqual(that->sharedKeysDictionary())) return false;
    if (!deviceKeysDictionary()->isEqual(that->deviceKeysDictionary())) return false;
    YSmartPtr<YMutableDictionary> mine = YMutableDictionary::dictionary();
    YSmartPtr<YMutableDictionary> theirs = YMutableDictionary::dictionary();
    exportAllCredentials(mine);
    that->exportAllCredentials(theirs);
    return mine->isEqual(theirs);
}

YSmartPtr<YString> RFBServerSettings::description() const
{
    YSmartPtr<YMutableDictionary> shown = YMutableDictionary::dictionaryWithDictionary(dictionary());
    YSmartPtr<YMutableArray> masked = YMutableArray::arrayWithArray(secretKeys());
    masked->addObject(text("kiosk.masterPassword"));
    masked->addObject(text("cloudConnectToken"));
    for (YSmartPtr<YString> key : YForEach<YString>(masked))
        if (key && shown->objectForKey(key)) shown->setObjectForKey(text("********"), key);
    YSmartPtr<YString> body = shown->description();
    return YString::stringWithFormat("RFBServerSettings %p: %s", static_cast<const void*>(this),
                                     body ? body->UTF8String() : "NULL");
}

// Keys

bool RFBServerSettings::isSecretKey(const YString* key) const
{
    return key && secretKeys()->containsObject(key);
}

bool RFBServerSettings::holdsSecret() const
{
    for (YSmartPtr<YString> key : YForEach<YString>(secretKeys()))
        if (key && dictionary()->objectForKey(key)) return true;
    return false;
}

YSmartPtr<YObject> RFBServerSettings::valueForKey(const YString* key) const
{
    if (!key) return nullptr;
    if ((!credentialsLoaded_ || credentialsUnseen_) && isSecretKey(key)) loadCredentialsIfNeeded();
    if (sameText(key, "agent.machineUID")) return HVCloudDomain::machineUIDForAddress(address());
    if (sameText(key, "categories")) return categories();
    if (YSmartPtr<YObject> value = dictionary()->objectForKey(key)) return value;
    return defaultValueForKey(key);
}

YResult RFBServerSettings::setValueForKey(YObject* value, const YString* key)
{
    if (!key) return kYResultInvalidArguments;
    if (isSecretKey(key)) {
        // A secret written before the stored ones were read must not be replaced by them later.
        loadCredentialsIfNeeded();
        credentialsChanged_ = true;
    }
    if (sameText(key, "agent.machineUID")) {
        // A machine UID that is no text or empty names no computer, so the address goes.
        YSmartPtr<YString> address = HVCloudDomain::addressForMachineUID(YCastPtr<YString>(value));
        dictionary()->setOptionalObjectForKey(address, text("address"));
    } else {
        dictionary()->setOptionalObjectForKey(value, const_cast<YString*>(key));
    }
    fillBaseDefaults();
    fillDefaults();
    return kYResultOK;
}

void RFBServerSettings::fillBaseDefaults()
{
    YMutableDictionary* keys = dictionary();
    auto fill = [keys](const char* key, YObject* value) {
        YSmartPtr<YString> name = text(key);
        if (!keys->objectForKey(name)) keys->setObjectForKey(value, name);
    };
    fill("connectionType", text("connectionTypeVNC"));
    if (!keys->objectForKey(text("serverUid"))) generateServerUid();
    fill("privacy.storeThumbnail", YNumber::numberTrue());
    fill("hideLocalCursor", YNumber::numberFalse());
    fill("alwaysShowCursor", YNumber::numberFalse());
    YSmartPtr<YString> keyboard = keys->stringForKey(text("droid.keyboardType"));
    if (sameText(keyboard, "droid.keyboardType.softwareNoAutoCompletion") ||
        sameText(keyboard, "droid.keyboardType.softwareAutoCompletion"))
        keys->removeObjectForKey(text("droid.keyboardType"));
    fill("droid.keyboardType", text("droid.keyboardType.auto"));
    fill("serverKeyboardLayout", text("en_US"));
    fill("hostOS", text("other"));
    fill("agent.useAgentKind", text("agent.useAgentNone"));
}

// Hooks of the kinds

bool RFBServerSettings::acceptsConnectionType(const YString* type) const
{
    return type == nullptr;
}

void RFBServerSettings::addSharedKeys(YMutableArray*) const {}
void RFBServerSettings::addDeviceKeys(YMutableArray*) const {}

YSmartPtr<YObject> RFBServerSettings::defaultValueForKey(const YString*) const
{
    return nullptr;
}

void RFBServerSettings::importCredentials(const YDictionary*) {}
void RFBServerSettings::exportCredentials(YMutableDictionary*) const {}

bool RFBServerSettings::needStoreAuth() const
{
    return false;
}

void RFBServerSettings::setNeedStoreAuth(bool) {}

YSmartPtr<YArray> RFBServerSettings::secretKeys() const
{
    return YArray::arrayWithObjects({text("ssh.tunnelPassword").get(),
                                     text("ssh.tunnelPublicKeyPassphrase").get(),
                                     text("ssh.tunnelPrivateKeyPathContent").get()});
}

void RFBServerSettings::clearCredentials() {}

int64_t RFBServerSettings::port() const
{
    return 0;
}

void RFBServerSettings::setPort(int32_t) {}

YSmartPtr<YString> RFBServerSettings::accountName() const
{
    return nullptr;
}

bool RFBServerSettings::hasMultipleDisplays() const
{
    return false;
}

YSmartPtr<YArray> RFBServerSettings::displayList() const
{
    return nullptr;
}

void RFBServerSettings::setDisplayList(const YArray*) {}

int32_t RFBServerSettings::activeDisplayID() const
{
    return 0;
}

void RFBServerSettings::setActiveDisplayID(int32_t) {}

YSmartPtr<YArray> RFBServerSettings::displayTitles() const
{
    return nullptr;
}

YSmartPtr<YString> RFBServerSettings::protocolName() const
{
    return YString::string();
}

void RFBServerSettings::fillDefaults()
{
    fillBaseDefaults();
}

// Plain accessors

YSmartPtr<YString> RFBServerSettings::address() const
{
    return dictionary()->stringForKey(text("address"));
}

void RFBServerSettings::setAddress(const YString* address)
{
    YSmartPtr<YString> old = this->address();
    if (!dictionary()->objectForKey(text("ssh.tunnelUID")) && old && !old->isEqual(address))
        dictionary()->removeObjectForKey(text("macAddress"));
    dictionary()->setOptionalObjectForKey(const_cast<YString*>(address), text("address"));
}

YSmartPtr<YData> RFBServerSettings::macAddress() const
{
    return dictionary()->dataForKey(text("macAddress"));
}

void RFBServerSettings::setMacAddress(const YData* address)
{
    dictionary()->setOptionalObjectForKey(const_cast<YData*>(address), text("macAddress"));
}

YSmartPtr<YString> RFBServerSettings::agentKind() const
{
    return stringForKey(text("agent.useAgentKind"));
}

void RFBServerSettings::setAgentKind(const YString* kind)
{
    setValueForKey(const_cast<YString*>(kind), text("agent.useAgentKind"));
}

YSmartPtr<YString> RFBServerSettings::sshTunnelUID() const
{
    return stringForKey(text("ssh.tunnelUID"));
}

void RFBServerSettings::setUseSSHTunnel(bool use)
{
    dictionary()->setBoolForKey(use, text("ssh.useTunnel"));
}

void RFBServerSettings::setSSHTunnelHost(const YString* host)
{
    YSmartPtr<YString> old = dictionary()->stringForKey(text("ssh.tunnelHost"));
    if (dictionary()->objectForKey(text("ssh.tunnelUID")) && old && !old->isEqual(host))
        dictionary()->removeObjectForKey(text("macAddress"));
    dictionary()->setOptionalObjectForKey(const_cast<YString*>(host), text("ssh.tunnelHost"));
}

void RFBServerSettings::setSSHTunnelPort(const YNumber* port)
{
    dictionary()->setOptionalObjectForKey(const_cast<YNumber*>(port), text("ssh.tunnelPort"));
}

void RFBServerSettings::setSSHTunnelUsername(const YString* username)
{
    dictionary()->setOptionalObjectForKey(const_cast<YString*>(username), text("ssh.tunnelUsername"));
}

void RFBServerSettings::setSSHTunnelAuthType(const YString* authType)
{
    dictionary()->setOptionalObjectForKey(const_cast<YString*>(authType), text("ssh.tunnelAuthType"));
}

#define RFB_BOOL_ACCESSORS(getter, setter, key)                                                              \
    bool RFBServerSettings::getter() const                                                                   \
    {                                                                                                        \
        return dictionary()->boolForKey(text(key));                                                          \
    }                                                                                                        \
    void RFBServerSettings::setter(bool flag)                                                                \
    {                                                                                                        \
        dictionary()->setBoolForKey(flag, text(key));                                                        \
    }

RFB_BOOL_ACCESSORS(hideLocalCursor, setHideLocalCursor, "hideLocalCursor")
RFB_BOOL_ACCESSORS(alwaysShowCursor, setAlwaysShowCursor, "alwaysShowCursor")
RFB_BOOL_ACCESSORS(isClipboardAutoSyncAvailable, setClipboardAutoSyncAvailable,
                   "clipboard.isAutoSyncAvailable")
RFB_BOOL_ACCESSORS(isClipboardAutoSyncEnabled, setClipboardAutoSyncEnabled, "clipboard.isAutoSyncEnabled")
RFB_BOOL_ACCESSORS(clipboardCanUserRequest, setClipboardCanUserRequest, "clipboard.canUserRequest")
RFB_BOOL_ACCESSORS(clipboardCanUserSend, setClipboardCanUserSend, "clipboard.canUserSend")
RFB_BOOL_ACCESSORS(clipboardCanSendPromises, setClipboardCanSendPromises, "clipboard.canSendPromises")

#undef RFB_BOOL_ACCESSORS

YSmartPtr<YString> RFBServerSettings::serverKeyboardLayout() const
{
    return dictionary()->stringForKey(text("serverKeyboardLayout"));
}

void RFBServerSettings::setServerKeyboardLayout(const YString* layout)
{
    dictionary()->setOptionalObjectForKey(const_cast<YString*>(layout), text("serverKeyboardLayout"));
}

YSmartPtr<YString> RFBServerSettings::androidKeyboardType() const
{
    return dictionary()->stringForKey(text("droid.keyboardType"));
}

void RFBServerSettings::setAndroidKeyboardType(const YString* type)
{
    dictionary()->setOptionalObjectForKey(const_cast<YString*>(type), text("droid.keyboardType"));
}

YSmartPtr<YDictionary> RFBServerSettings::appSpecificSettings() const
{
    return dictionary()->dictionaryForKey(text("generic.appSpecificSettings"));
}

void RFBServerSettings::setAppSpecificSettings(const YDictionary* settings)
{
    dictionary()->setOptionalObjectForKey(const_cast<YDictionary*>(settings),
                                          text("generic.appSpecificSettings"));
}

YSmartPtr<YString> RFBServerSettings::cloudConnectToken() const
{
    return dictionary()->stringForKey(text("cloudConnectToken"));
}

void RFBServerSettings::setCloudConnectToken(const YString* token)
{
    setValueForKey(const_cast<YString*>(token), text("cloudConnectToken"));
}

YSmartPtr<YString> RFBServerSettings::hostOS() const
{
    if (sameText(connectionType(), "connectionTypeRDP")) return text("windows");
    return dictionary()->stringForKey(text("hostOS"));
}

bool RFBServerSettings::isScreenType() const
{
    YSmartPtr<YString> type = connectionType();
    return sameText(type, "connectionTypeVNC") || sameText(type, "connectionTypeRDP") ||
           sameText(type, "connectionTypeHVP");
}

bool RFBServerSettings::isVNCOrHVP() const
{
    YSmartPtr<YString> type = connectionType();
    return sameText(type, "connectionTypeVNC") || sameText(type, "connectionTypeHVP");
}

// Key lists

YSmartPtr<YMutableArray> RFBServerSettings::sharedKeys() const
{
    YSmartPtr<YMutableArray> keys = YMutableArray::array();
    addKeys(keys, {"connectionType", "categories", "serverUid", "name", "address"});
    addSharedKeys(keys);
    addKeys(keys, {"ssh.tunnelNeedStoreAuth", "ssh.useTunnel", "ssh.tunnelHost", "ssh.tunnelPort",
                   "ssh.tunnelUsername", "ssh.tunnelUID"});
    if (!HVGlobalPolicy::installedPolicy() || HVGlobalPolicy::isCloudAllowed())
        addKeys(keys, {"agent.useAgentKind", "agent.port"});
    addKeys(keys, {"privacy.storeThumbnail"});
    return keys;
}

YSmartPtr<YMutableArray> RFBServerSettings::deviceKeys() const
{
    YSmartPtr<YMutableArray> keys = YMutableArray::array();
    addKeys(keys, {"generic.appSpecificSettings", "macAddress", "hideLocalCursor", "alwaysShowCursor"});
    addDeviceKeys(keys);
    addKeys(keys, {"ssh.tunnelAuthType"});
    // The private key itself is a secret and goes to the keychain item; the file keeps its path.
    if (sameText(stringForKey(text("ssh.tunnelAuthType")), kAuthPublicKey))
        addKeys(keys, {"ssh.tunnelPrivateKeyPath"});
    return keys;
}

YSmartPtr<YDictionary> RFBServerSettings::keysDictionary(const YArray* keys) const
{
    YSmartPtr<YMutableDictionary> result = YMutableDictionary::dictionary();
    YSmartPtr<YArray> secrets = secretKeys();
    for (YSmartPtr<YString> key : YForEach<YString>(keys)) {
        if (!key || secrets->containsObject(key)) continue;
        if (YSmartPtr<YObject> value = dictionary()->objectForKey(key)) result->setObjectForKey(value, key);
    }
    return result;
}

YSmartPtr<YDictionary> RFBServerSettings::sharedKeysDictionary() const
{
    return keysDictionary(sharedKeys());
}

YSmartPtr<YDictionary> RFBServerSettings::deviceKeysDictionary() const
{
    return keysDictionary(deviceKeys());
}

YSmartPtr<YData> RFBServerSettings::sharedKeysData() const
{
    return YPropertyListWriter::binaryDataWithObject(sharedKeysDictionary());
}

YSmartPtr<YData> RFBServerSettings::deviceKeysData() const
{
    return YPropertyListWriter::binaryDataWithObject(deviceKeysDictionary());
}

// Tunnel and displays

YSmartPtr<SSHServerSettings> RFBServerSettings::sshTunnelSettings() const
{
    if (!boolForKey(text("ssh.useTunnel"))) return nullptr;
    // The tunnel's secrets belong with the entry's, in the entry's keychain.
    YSmartPtr<YKeychain> store = credentialStore_ ? credentialStore_ : YKeychain::sharedKeychain();
    YSmartPtr<SSHServerSettings> tunnel = YMake<SSHServerSettings>(store.get());
    YSmartPtr<YString> host = stringForKey(text("ssh.tunnelHost"));
    tunnel->setHost(host ? host : stringForKey(text("address")));
    tunnel->setPort(numberForKey(text("ssh.tunnelPort")));
    tunnel->setUsername(stringForKey(text("ssh.tunnelUsername")));
    if (YSmartPtr<YString> authType = stringForKey(text("ssh.tunnelAuthType"))) tunnel->setAuthType(authType);
    if (!tunnel->usesPublicKey()) {
        tunnel->setPassword(stringForKey(text("ssh.tunnelPassword")));
        return tunnel;
    }
    tunnel->setPublicKeyPassphrase(stringForKey(text("ssh.tunnelPublicKeyPassphrase")));
    YSmartPtr<YData> key = dataForKey(text("ssh.tunnelPrivateKeyPathContent"));
    if (!key) {
        YSmartPtr<YString> path = stringForKey(text("ssh.tunnelPrivateKeyPath"));
        if (!path) path = stringForKey(text("ssh.tunnelPrivateKeyPathSandbox"));
        YSmartPtr<YFileManager> files = path ? YFileManager::defaultManager() : nullptr;
        if (files) key = files->contentsAtPath(path);
    }
    tunnel->setPrivateKeyContent(key);
    return tunnel;
}

int64_t RFBServerSettings::activeDisplayIndex() const
{
    YSmartPtr<YArray> displays = displayList();
    uint32_t active = static_cast<uint32_t>(activeDisplayID());
    uint64_t index = 0;
    for (YSmartPtr<YDictionary> display : YForEach<YDictionary>(displays)) {
        YSmartPtr<YNumber> id = display ? display->numberForKey(text("displayId")) : nullptr;
        if (id && static_cast<uint32_t>(id->longValue()) == active) return static_cast<int64_t>(index);
        ++index;
    }
    return 0;
}

void RFBServerSettings::setActiveDisplayIndex(int64_t index)
{
    YSmartPtr<YArray> displays = displayList();
    if (!displays || index < 0 || static_cast<uint64_t>(index) >= displays->count()) return;
    YSmartPtr<YDictionary> display = displays->objectAtIndexAs<YDictionary>(static_cast<uint64_t>(index));
    YSmartPtr<YNumber> id = display ? display->numberForKey(text("displayId")) : nullptr;
    if (id) setActiveDisplayID(static_cast<int32_t>(static_cast<uint32_t>(id->longValue())));
}

// Texts of the lists

YSmartPtr<YString> RFBServerSettings::displayAddress() const
{
    YSmartPtr<YString> address = this->address();
    YSmartPtr<YString> backToMyMac = text(kBackToMyMacSuffix);
    if (address && address->hasSuffix(backToMyMac)) {
        YSmartPtr<YString> rest = address->substringToIndex(address->length() - backToMyMac->length());
        YRange dot = rest->rangeOfStringWithOptions(text("."), kYStringBackwards);
        if (dot.location != static_cast<uint64_t>(YNotFound)) rest = rest->substringToIndex(dot.location);
        return rest->stringByAppendingString(text(" (iCloud)"));
    }
    YSmartPtr<YString> kind = agentKind();
    if (sameText(kind, "agent.useAgentNone")) return address ? address : text("<unknown address>");
    if (sameText(kind, "agent.useLocal")) return address;
    if (sameText(kind, "agent.useCloud")) return agentMachineUID();
    return YString::string();
}

namespace {

YSmartPtr<YString> portLabel(const char* protocol, int64_t port, int64_t standardPort)
{
    if (port == 0 || port == standardPort) return text(protocol);
    return YString::stringWithFormat("%s:%lld", protocol, static_cast<long long>(port));
}

} // namespace

YSmartPtr<YArray> RFBServerSettings::shortTypeLabels() const
{
    YSmartPtr<YString> type = connectionType();
    bool sshHost = valueForKey(text("ssh.tunnelUID")) != nullptr;
    bool local = sameText(agentKind(), "agent.useLocal");
    if (sameText(type, "connectionTypeVNC")) {
        if (sshHost) return YArray::arrayWithObject(text("VNC+SSH"));
        if (local) return YArray::arrayWithObject(text("VNC+A"));
        return YArray::arrayWithObject(portLabel("VNC", port(), 5900));
    }
    if (sameText(type, "connectionTypeRDP")) {
        if (sshHost) return YArray::arrayWithObject(text("RDP+SSH"));
        if (valueForKey(text("rdpTsg.UID"))) return YArray::arrayWithObject(text("RDP+RDG"));
        if (local) return YArray::arrayWithObject(text("RDP+A"));
        return YArray::arrayWithObject(portLabel("RDP", port(), 3389));
    }
    if (sameText(type, "connectionTypeSSH")) return YArray::arrayWithObject(portLabel("SSH", port(), 22));
    if (sameText(type, "connectionTypeHVP")) {
        YSmartPtr<HVServerInfo> info = scannedServerInfo();
        if (info && info->hvpFileTransfer())
            return YArray::arrayWithObjects({text("VESK").get(), text("FT").get()});
        return YArray::arrayWithObject(text("VESK"));
    }
    return YArray::array();
}

YSmartPtr<YString> RFBServerSettings::scannedHostOS() const
{
    YSmartPtr<HVServerInfo> info = scannedServerInfo();
    if (!info) return text("other");
    if (YSmartPtr<YString> system = rfb_settings::hostOSOfWord(info->os())) return system;
    if (info->nameFromService()) return text("macosx");
    // An RDP port says nothing of the system (xrdp serves Linux desktops); Apple's own VNC
    // version does.
    for (YSmartPtr<HVServerInfoConnection> offer : YForEach<HVServerInfoConnection>(info->connections())) {
        if (!offer) continue;
        if (sameText(offer->connectionType(), "connectionTypeVNC") && offer->versionMajor() == 3 &&
            offer->versionMinor() == 889)
            return text("macosx");
    }
    return text("other");
}

YSmartPtr<YString> RFBServerSettings::effectiveHostOS() const
{
    YSmartPtr<HVServerInfo> info = scannedServerInfo();
    if (info && info->cloudMachineUID())
        if (YSmartPtr<YString> system = rfb_settings::hostOSOfWord(info->os())) return system;
    // What the user chose; hostOS() would take every RDP computer for Windows, as the keyboard
    // mapping may, but what the list shows is only what is known.
    YSmartPtr<YString> stored = dictionary()->stringForKey(text("hostOS"));
    if (stored && !sameText(stored, "other")) return stored;
    return scannedHostOS();
}

// URL and command parameters

namespace {

YSmartPtr<YString> stringParameter(const YDictionary* parameters, const char* name)
{
    return parameters->stringForKey(text(name));
}

} // namespace

YSmartPtr<YString> RFBServerSettings::urlUserInfo(const YDictionary* parameters, const char* key)
{
    YSmartPtr<YString> value = parameters ? parameters->stringForKey(text(key)) : nullptr;
    if (!value || value->length() == 0) return nullptr;
    YSmartPtr<YString> decoded = value->stringByReplacingPercentEscapes();
    return decoded ? decoded : value;
}

void RFBServerSettings::applyURLTunnel(const YDictionary* parameters)
{
    YSmartPtr<YString> username = stringParameter(parameters, "sshTunnelUsername");
    if (!username) return;
    int64_t port = 22;
    if (YSmartPtr<YString> portText = stringParameter(parameters, "sshTunnelPort")) {
        int64_t value = 0;
        if (portText->getLongLongValue(&value) == kYResultOK) port = value;
    }
    setUseSSHTunnel(true);
    setSSHTunnelPort(YNumber::numberWithLongLong(port));
    setSSHTunnelUsername(username);
    setSSHTunnelAuthType(text(rfb_settings::kAuthPassword));
    if (YSmartPtr<YString> host = stringParameter(parameters, "sshTunnelHost")) setSSHTunnelHost(host);
}

void RFBServerSettings::applyURLParameters(const YDictionary* parameters)
{
    if (!parameters) return;
    if (YSmartPtr<YString> password = stringParameter(parameters, "sshTunnelPassword")) {
        loadCredentialsIfNeeded();
        setSSHTunnelPassword(password);
    }
    applyURLTunnel(parameters);
    if (YSmartPtr<YString> master = stringParameter(parameters, "masterPassword"))
        setValueForKey(master, text("kiosk.masterPassword"));
    static const char* const kKioskParameters[][2] = {
        {"fitAndLockScreen", "kiosk.fitAndLockScreen"},
        {"longTapForDrag", "kiosk.longTapForDrag"},
        {"threeFingerTapExit", "kiosk.threeFingerTapExit"},
        {"dontDimScreen", "kiosk.dontDimScreen"},
        {"keepWIFI", "kiosk.keepWIFI"},
        {"visualizeClicks", "kiosk.visualizeClicks"},
        {"clickSounds", "kiosk.clickSounds"},
        {"hideMouseCursor", "kiosk.hideMouseCursor"},
        {"lowBatteryNotifier", "kiosk.lowBatteryNotifier"},
        {"showToolbar", "kiosk.iOSShowToolbar"},
        {"askMasterPasswordForToolbar", "kiosk.askMasterPasswordForToolbar"},
        {"autoReconnect", "kiosk.autoReconnect"},
    };
    for (const auto& pair : kKioskParameters) {
        YSmartPtr<YObject> value = parameters->objectForKey(text(pair[0]));
        if (!value) continue;
        YSmartPtr<YNumber> flag = YCast<YNumber>(value.get());
        if (!flag) flag = YNumber::numberWithBool(sameText(YCastPtr<YString>(value.get()), "1"));
        setValueForKey(flag, text(pair[1]));
    }
}
