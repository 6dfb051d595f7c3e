#include "Engine/ServerList/HVSettingsFromURL.h"

#include "ZoduDideruz/NetScanner/HVCloudDomain.h"
#include "Engine/ServerList/HVSecretMasking.h"
#include "Engine/ServerList/HVServerPort.h"
#include "Engine/ServerList/HVServerSettingsFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cstring>

namespace {

constexpr const char* kHVSettingsFromURLTag = "HVSettingsFromURL";
constexpr const char* kOwnScheme = "halvane";

// Parameters a stranger's link may not apply without the user's consent.
constexpr const char* kHeldBackParameters[] = {
    "redirectFiles",    "printers",          "rdgHost",          "rdgPort",       "rdgUsername",
    "rdgPassword",      "rdgDomain",         "altShell",         "shellWorkDir",  "remoteAppMode",
    "remoteAppProgram", "remoteAppCmdLine",  "remoteAppWorkDir", "sshTunnelHost", "sshTunnelUsername",
    "sshTunnelPort",    "sshTunnelPassword",
};
constexpr const char* kNeverAppliedParameters[] = {"ignoreCert"};

bool equals(const YString* value, const char* utf8)
{
    return value && value->compareCString(utf8, kYStringEncodingUTF8) == 0;
}

bool isOneOf(const YString* key, const char* const* names, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (equals(key, names[i])) return true;
    return false;
}

// An empty part ("halvane://?host=H" has an empty host) counts as none, so that "host" serves.
void setOptional(YMutableDictionary* properties, YObject* value, const char* key)
{
    const YString* string = YCastPtr<YString>(value);
    if (value && (!string || string->length() > 0)) properties->setObjectForKey(value, YStr(key));
}

YSmartPtr<YString> stringProperty(const YDictionary* properties, const char* key)
{
    return YCast<YString>(properties->objectForKey(YStr(key)));
}

YSmartPtr<RFBServerSettings> fail(YSmartPtr<YError>* error, YSmartPtr<YString> message)
{
    if (error) *error = YError::errorWithHumanReadableText(message);
    return nullptr;
}

// The product's suffix follows the same rule as the cloud suffix: only at the end, then the
// part before the last "." of what is left.
YSmartPtr<YString> machineUIDBeforeSuffix(const YString* host, const YString* suffix)
{
    YSmartPtr<YString> rest = host->substringToIndex(host->length() - suffix->length());
    YRange dot = rest->rangeOfStringWithOptions(YStr("."), kYStringBackwards);
    if (dot.location != YNotFound) rest = rest->substringToIndex(dot.location);
    return rest;
}

YSmartPtr<YString> connectionTypeFor(const YString* type)
{
    if (equals(type, "vnc")) return YStr("connectionTypeVNC");
    if (equals(type, "rdp")) return YStr("connectionTypeRDP");
    if (equals(type, "hvp") || equals(type, "vesk")) return YStr("connectionTypeHVP");
    return nullptr;
}

} // namespace

YSmartPtr<YMutableDictionary> HVSettingsFromURL::propertiesFromURL(const YURL* url)
{
    YSmartPtr<YMutableDictionary> properties = YMutableDictionary::dictionary();
    if (!url) return properties;
    if (YSmartPtr<YMutableDictionary> parameters = url->parameters())
        properties->addEntriesFromDictionary(parameters);
    setOptional(properties, url->scheme(), "urlScheme");
    setOptional(properties, url->host(), "urlHost");
    setOptional(properties, url->user(), "urlUser");
    setOptional(properties, url->password(), "urlPassword");
    setOptional(properties, url->path(), "urlPath");
    setOptional(properties, url->port(), "urlPort");
    return properties;
}

void HVSettingsFromURL::filterParameters(const YDictionary* parameters, YSmartPtr<YDictionary>* applied,
                                         YSmartPtr<YDictionary>* heldBack)
{
    YSmartPtr<YMutableDictionary> now = YMutableDictionary::dictionary();
    YSmartPtr<YMutableDictionary> later = YMutableDictionary::dictionary();
    if (parameters) {
        YSmartPtr<YMutableArray> keys = parameters->allKeys();
        for (uint64_t i = 0; i < keys->count(); ++i) {
            YObject* key = keys->objectAtIndex(i);
            const YString* name = YCastPtr<YString>(key);
            if (isOneOf(name, kNeverAppliedParameters, std::size(kNeverAppliedParameters))) continue;
            YMutableDictionary* target =
                isOneOf(name, kHeldBackParameters, std::size(kHeldBackParameters)) ? later.get() : now.get();
            target->setObjectForKey(parameters->objectForKey(key), key);
        }
    }
    if (applied) *applied = now;
    if (heldBack) *heldBack = later;
}

YSmartPtr<YString> HVSettingsFromURL::cloudMachineUID(const YString* host, bool* isCloud)
{
    *isCloud = false;
    if (!host) return nullptr;
    YSmartPtr<YString> cloudSuffix = HVCloudDomain::cloudDomainSuffix();
    YSmartPtr<YString> productSuffix = HVCloudDomain::productDomainSuffix();
    if (host->hasSuffix(cloudSuffix)) {
        *isCloud = true;
        YSmartPtr<YString> uid = HVCloudDomain::machineUIDForAddress(host);
        return uid ? uid : YString::string();
    }
    if (host->hasSuffix(productSuffix)) {
        *isCloud = true;
        return machineUIDBeforeSuffix(host, productSuffix);
    }
    return nullptr;
}

YSmartPtr<RFBServerSettings> HVSettingsFromURL::createSettings(const YDictionary* properties,
                                                               YSmartPtr<YError>* error,
                                                               HVServerList* serverList)
{
    if (!properties) properties = YDictionary::dictionary();
    YSmartPtr<YString> description = HVSecretMasking::maskedDescription(properties);
    YLog(kHVSettingsFromURLTag, nullptr, kYLogLevelDebug, "generating settings with properties: %s",
         description->UTF8String());

    YSmartPtr<YString> host = stringProperty(properties, "urlHost");
    if (!host) host = stringProperty(properties, "host");
    host = HVServerSettingsFactory::addressFromURLHost(host);
    if (!host || host->length() == 0) return fail(error, YStr("Host is not set"));

    bool isCloud = false;
    YSmartPtr<YString> machineUID = cloudMachineUID(host, &isCloud);
    if (isCloud && machineUID->length() == 0) return fail(error, YStr("Invalid Computer ID"));

    YSmartPtr<YString> type;
    YSmartPtr<YString> scheme = stringProperty(properties, "urlScheme");
    if (scheme && !equals(scheme, kOwnScheme)) {
        type = equals(scheme, "zavad") ? YStr("rdp") : scheme;
    } else {
        type = stringProperty(properties, "type");
        if (!type) return fail(error, YStr("URL must contain 'type' parameter"));
    }
    YSmartPtr<YString> connectionType = connectionTypeFor(type);
    if (!connectionType)
        return fail(error, YString::stringWithFormat("Unknown connection type '%s'", type->UTF8String()));
    // A port that is none is refused, never replaced by the kind's default port.
    for (const char* key : {"urlPort", "port"})
        if (YObject* port = properties->objectForKey(YStr(key)))
            if (YSmartPtr<YString> refusal = HVServerPort::refusal(port)) return fail(error, refusal);

    YSmartPtr<RFBServerSettings> settings =
        isCloud ? HVServerSettingsFactory::createCloudServerSettings(serverList, connectionType, machineUID,
                                                                     machineUID)
                : HVServerSettingsFactory::createServerSettings(serverList, connectionType, host, host);
    if (!settings) return fail(error, YStr("Host is not set"));
    // The entry keeps its machine UID in its address and reads it back by the same rule; the name
    // follows what it reads, so that the name and the agent's UID name one machine.
    if (isCloud)
        if (YSmartPtr<YString> stored = settings->agentMachineUID(); stored && stored->length() > 0)
            settings->setName(stored);
    if (YSmartPtr<YString> token = stringProperty(properties, "token"))
        settings->setValueForKey(token, YStr("cloudConnectToken"));
    return settings;
}

YSmartPtr<RFBServerSettings> HVSettingsFromURL::settingsFromProperties(const YDictionary* properties,
                                                                       YSmartPtr<YError>* error,
                                                                       HVServerList* serverList,
                                                                       YSmartPtr<YDictionary>* heldBack)
{
    YSmartPtr<RFBServerSettings> settings = createSettings(properties, error, serverList);
    if (!settings) return nullptr;
    YSmartPtr<YDictionary> applied;
    YSmartPtr<YDictionary> later;
    filterParameters(properties, &applied, &later);
    settings->applyURLParameters(applied);
    if (heldBack) *heldBack = later;
    return settings;
}

YSmartPtr<RFBServerSettings> HVSettingsFromURL::settingsFromURL(const YURL* url, YSmartPtr<YError>* error,
                                                                HVServerList* serverList,
                                                                YSmartPtr<YDictionary>* heldBack)
{
    return settingsFromProperties(propertiesFromURL(url), error, serverList, heldBack);
}

YSmartPtr<RFBServerSettings> HVSettingsFromURL::settingsFromURLWithErrorText(const YURL* url,
                                                                             YMutableString* errorText,
                                                                             HVServerList* serverList,
                                                                             YSmartPtr<YDictionary>* heldBack)
{
    YSmartPtr<YError> error;
    YSmartPtr<RFBServerSettings> settings = settingsFromURL(url, &error, serverList, heldBack);
    if (!settings && error && errorText) errorText->appendString(error->humanReadableDescription());
    return settings;
}
