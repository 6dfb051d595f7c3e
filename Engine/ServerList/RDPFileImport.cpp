#include "Engine/ServerList/RDPFileImport.h"

#include "Engine/ServerList/HVServerPort.h"
#include "Engine/ServerList/HVServerSettingsFactory.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/XML/YPropertyListXML.h"

#include <unicode/ustring.h>

#include <cstring>
#include <vector>

namespace {

constexpr const char* kRDPFileImportTag = "RDPFileImport";
constexpr int64_t kDefaultPort = 3389;

struct Values {
    const YDictionary* properties;
    YSmartPtr<YString> string(const char* key) const
    {
        return YCast<YString>(properties->objectForKey(YStr(key)));
    }
    YSmartPtr<YNumber> number(const char* key) const
    {
        return YCast<YNumber>(properties->objectForKey(YStr(key)));
    }
};

bool isNonEmpty(const YString* value)
{
    return value && value->length() > 0;
}

// What one recognised key does; `number` or `string` is set by the key's value class.
struct Visit {
    RFBServerSettings* settings;
    YMutableDictionary* heldBack;
    int64_t width = 0;
    int64_t height = 0;

    void set(const char* key, YObject* value) { settings->setValueForKey(value, YStr(key)); }
    void setBool(const char* key, bool value) { settings->setBool(value, YStr(key)); }
    void setInt(const char* key, int32_t value) { settings->setInt(value, YStr(key)); }
    void holdBack(const char* key, YObject* value) { heldBack->setObjectForKey(value, YStr(key)); }
    // Switching a risky feature off is safe at once; switching it on waits for the user.
    void holdBackSwitch(const char* key, bool on)
    {
        if (on)
            holdBack(key, YNumber::numberTrue());
        else
            setBool(key, false);
    }
    void holdBackText(const char* key, const YString* value)
    {
        if (isNonEmpty(value)) holdBack(key, const_cast<YString*>(value));
    }
};

const char* soundMode(int64_t mode)
{
    switch (mode) {
    case 0:
        return "rdp.redirectSoundQualityDynamic";
    case 1:
        return "rdp.redirectSoundPlayOnComputer";
    case 2:
        return "rdp.redirectSoundNone";
    default:
        return nullptr;
    }
}

const char* disksMode(int64_t mode)
{
    switch (mode) {
    case 1:
        return "rdp.redirectDisksMode.allDisks";
    case 2:
        return "rdp.redirectDisksMode.home";
    case 3:
        return "rdp.redirectDisksMode.documents";
    default:
        return nullptr;
    }
}

// Number-valued keys: "set" stores whether the value is non-zero, "setNot" its negation.
struct BoolKey {
    const char* name;
    const char* key;
    bool negate;
};
constexpr BoolKey kBoolKeys[] = {
    {"disable wallpaper", "rdp.enableWallpaper", true},
    {"Wallpaper", "rdp.enableWallpaper", false},
    {"allow font smoothing", "rdp.enableFontSmoothing", false},
    {"FontSmoothing", "rdp.enableFontSmoothing", false},
    {"allow desktop composition", "rdp.enableDesktopComposition", false},
    {"disable full window drag", "rdp.enableFullWindowDrag", true},
    {"FullWindowDrag", "rdp.enableFullWindowDrag", false},
    {"disable menu anims", "rdp.enableMenuAnimations", true},
    {"MenuAnimations", "rdp.enableMenuAnimations", false},
    {"disable themes", "rdp.enableTheming", true},
    {"Themes", "rdp.enableTheming", false},
    {"disable cursor setting", "rdp.enableCursorSettings", true},
    {"connect to console", "rdp.consoleSession", false},
    {"negotiate security layer", "rdp.negotiateSecurityLayer", false},
    {"remoteapplicationmode", "rdp.remoteAppMode", false},
    {"RemoteApplication", "rdp.remoteAppMode", false},
};

bool is(const YString* key, const char* name)
{
    return key->compareCString(name, kYStringEncodingUTF8) == 0;
}

bool visitNumber(Visit& visit, const YString* key, const YNumber* number)
{
    int64_t value = number->longValue();
    for (const BoolKey& entry : kBoolKeys) {
        if (!is(key, entry.name)) continue;
        visit.setBool(entry.key, entry.negate ? value == 0 : value != 0);
        return true;
    }
    if (is(key, "redirectprinters") || is(key, "PrinterRedirection")) {
        visit.holdBackSwitch("rdp.redirectPrinters", value != 0);
    } else if (is(key, "audiocapturemode")) {
        visit.holdBackSwitch("rdp.redirectSoundRecording", value != 0);
    } else if (is(key, "DriveRedirectionMode")) {
        if (const char* mode = disksMode(value)) visit.holdBack("rdp.redirectFilesMode", YStr(mode));
    } else if (is(key, "desktopwidth")) {
        visit.width = value;
    } else if (is(key, "desktopheight")) {
        visit.height = value;
    } else if (is(key, "compression")) {
        visit.setInt("rdp.compression", value != 0 ? 1 : 0);
    } else if (is(key, "session bpp")) {
        visit.setInt("rdp.colorDepth", number->intValue());
    } else if (is(key, "ColorDepth")) {
        visit.setInt("rdp.colorDepth", value == 1 ? 16 : 32);
    } else if (is(key, "audiomode") || is(key, "AudioRedirectionMode")) {
        if (const char* mode = soundMode(value)) visit.set("rdp.redirectSound", YStr(mode));
    } else {
        return false;
    }
    return true;
}

bool visitString(Visit& visit, const YString* key, const YString* value)
{
    if (is(key, "alternate shell")) {
        visit.holdBackText("rdp.alternateShell", value);
    } else if (is(key, "shell working directory")) {
        visit.holdBackText("rdp.shellWorkingDirectory", value);
    } else if (is(key, "remoteapplicationprogram") || is(key, "ApplicationPath")) {
        visit.holdBackText("rdp.remoteAppProgram", value);
    } else if (is(key, "remoteapplicationcmdline")) {
        visit.holdBackText("rdp.remoteAppCmdLine", value);
    } else if (is(key, "gatewayhostname")) {
        YSmartPtr<YString> host;
        int64_t port = -1;
        RDPFileImport::splitHostPort(value, &host, &port);
        if (host->length() == 0) return true;
        visit.holdBack("rdp.tsgHost", host);
        if (port > 0) visit.holdBack("rdp.tsgPort", YNumber::numberWithLongLong(port));
        visit.holdBack("rdp.tsgEnabled", YNumber::numberTrue());
    } else {
        return false;
    }
    return true;
}

bool visitDictionary(Visit& visit, const YString* key, const YDictionary* value)
{
    if (!is(key, "DesktopSize")) return false;
    YSmartPtr<YNumber> width = YCast<YNumber>(value->objectForKey(YStr("DesktopWidth")));
    YSmartPtr<YNumber> height = YCast<YNumber>(value->objectForKey(YStr("DesktopHeight")));
    if (width && height)
        RDPFileImport::applyDesktopSize(width->longValue(), height->longValue(), visit.settings);
    return true;
}

// Every key the import knows; one with a value of the wrong class has no effect but is no unknown
// parameter.
constexpr const char* kKnownKeys[] = {
    "full address",
    "server port",
    "ConnectionString",
    "domain",
    "Domain",
    "username",
    "UserName",
    "redirectprinters",
    "PrinterRedirection",
    "redirectdrives",
    "DriveRedirectionMode",
    "DesktopSize",
    "desktopwidth",
    "desktopheight",
    "compression",
    "session bpp",
    "ColorDepth",
    "audiomode",
    "AudioRedirectionMode",
    "audioqualitymode",
    "audiocapturemode",
    "alternate shell",
    "shell working directory",
    "remoteapplicationprogram",
    "ApplicationPath",
    "remoteapplicationcmdline",
    "gatewayhostname",
};

bool isKnownKey(const YString* key)
{
    for (const char* name : kKnownKeys)
        if (is(key, name)) return true;
    for (const BoolKey& entry : kBoolKeys)
        if (is(key, entry.name)) return true;
    return false;
}

// Logs the key and the kind of its value, never the value: a file's strings may hold secrets.
void logUnknown(const YString* key, const YObject* value)
{
    const char* kind = YCastPtr<YString>(value) ? "string" : YCastPtr<YNumber>(value) ? "number" : "other";
    YLog(kRDPFileImportTag, nullptr, kYLogLevelDebug, "unknown parameter %s with a %s value", key->UTF8String(), kind);
}

void visitKey(Visit& visit, const YString* key, const YObject* value)
{
    bool known = false;
    if (const YNumber* number = YCastPtr<YNumber>(value))
        known = visitNumber(visit, key, number);
    else if (const YString* string = YCastPtr<YString>(value))
        known = visitString(visit, key, string);
    else if (const YDictionary* dictionary = YCastPtr<YDictionary>(value))
        known = visitDictionary(visit, key, dictionary);
    if (!known && !isKnownKey(key)) logUnknown(key, value);
}

bool containsUnit(const YString* value, YUniChar unit)
{
    for (uint64_t i = 0; i < value->length(); ++i)
        if (value->characterAtIndex(i) == unit) return true;
    return false;
}

// Host and port text of "host", "host:port", "[v6]" or "[v6]:port"; a bare IPv6 address (more
// than one ":") stays whole. The port text is null when there is none.
void splitHostPortText(const YString* value, YSmartPtr<YString>* host, YSmartPtr<YString>* portText)
{
    *portText = nullptr;
    *host = value ? YSmartPtr<YString>(const_cast<YString*>(value)) : YString::string();
    if (!value) return;
    if (value->length() > 0 && value->characterAtIndex(0) == u'[') {
        YRange close = value->rangeOfString(YStr("]"));
        if (close.location == YNotFound) return;
        YSmartPtr<YString> after = value->substringFromIndex(close.location + 1);
        if (after->length() > 0 && after->characterAtIndex(0) != u':') return;
        *host = value->substringWithRange(YMakeRange(1, close.location - 1));
        if (after->length() > 0) *portText = after->substringFromIndex(1);
    } else {
        YRange colon = value->rangeOfString(YStr(":"));
        if (colon.location == YNotFound) return;
        YSmartPtr<YString> after = value->substringFromIndex(colon.location + 1);
        if (containsUnit(after, u':')) return; // a bare IPv6 address
        *host = value->substringToIndex(colon.location);
        *portText = after;
    }
}

// The port that the address's text names, or that "server port" names without one: a port the
// file names but that is none refuses the file (`refusal` says why) rather than becoming the
// default port. -1 when the file names no port.
int64_t portOf(const Values& values, const YString* portText, bool fullAddress, YSmartPtr<YString>* refusal)
{
    const YObject* named = portText;
    if (!named && fullAddress) named = values.properties->objectForKey(YStr("server port"));
    if (!named) return -1;
    if (YSmartPtr<YString> refused = HVServerPort::refusal(named)) {
        YLog(kRDPFileImportTag, nullptr, kYLogLevelInfo, "refused: the file's port is none");
        *refusal = refused;
        return -1;
    }
    return HVServerPort::parse(named);
}

// The address and port of the entry, or false when the dictionary names no usable address or a
// port that is none (then with the sentence in `refusal`).
bool addressOf(const Values& values, YSmartPtr<YString>* address, int64_t* port, YSmartPtr<YString>* refusal)
{
    *port = -1;
    YSmartPtr<YString> portText;
    if (YSmartPtr<YString> full = values.string("full address")) {
        splitHostPortText(full, address, &portText);
        if ((*address)->length() == 0) return false;
        *port = portOf(values, portText, true, refusal);
        if (*refusal) return false;
        if (*port < 0) *port = kDefaultPort;
        return true;
    }
    YSmartPtr<YString> connection = values.string("ConnectionString");
    if (!connection) return false;
    if (connection->length() > 0 && connection->characterAtIndex(connection->length() - 1) == u':')
        return false;
    splitHostPortText(connection, address, &portText);
    if ((*address)->length() == 0) return false;
    *port = portOf(values, portText, false, refusal);
    return !*refusal;
}

YSmartPtr<YString> decodeText(const YData* data, bool utf16)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data->bytes());
    uint64_t length = data->length();
    if (utf16) {
        bool bom =
            length >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF));
        if (!bom) return nullptr;
        return YString::stringWithBytes(bytes, length, kYStringEncodingUnicode);
    }
    if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        bytes += 3;
        length -= 3;
    }
    return YString::stringWithBytes(bytes, length, kYStringEncodingUTF8);
}

} // namespace

YSmartPtr<YString> RDPFileImport::lowercaseKey(const YString* key)
{
    if (!key) return nullptr;
    int32_t length = static_cast<int32_t>(key->length());
    std::vector<UChar> out(static_cast<size_t>(length) + 8);
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        // The root locale: the same mapping whatever the user's language.
        int32_t written =
            u_strToLower(out.data(), static_cast<int32_t>(out.size()),
                         reinterpret_cast<const UChar*>(key->UTF16String()), length, "", &status);
        if (U_SUCCESS(status))
            return YString::stringWithCharacters(reinterpret_cast<const YUniChar*>(out.data()),
                                                 static_cast<uint64_t>(written));
        if (status != U_BUFFER_OVERFLOW_ERROR) return nullptr;
        out.resize(static_cast<size_t>(written));
    }
    return nullptr;
}

YSmartPtr<YMutableDictionary> RDPFileImport::parseText(const YString* text)
{
    YSmartPtr<YMutableDictionary> result = YMutableDictionary::dictionary();
    if (!text) return result;
    YSmartPtr<YArray> lines = text->componentsSeparatedByString(YStr("\n"));
    for (uint64_t i = 0; i < lines->count(); ++i) {
        const YString* line = YCastPtr<YString>(lines->objectAtIndex(i));
        if (!line) continue;
        YRange first = line->rangeOfString(YStr(":"));
        if (first.location == YNotFound) continue;
        YRange rest = YMakeRange(first.location + 1, line->length() - first.location - 1);
        YRange second = line->rangeOfStringWithOptionsInRange(YStr(":"), 0, rest);
        if (second.location == YNotFound) continue;
        YSmartPtr<YString> key = line->substringToIndex(first.location)->stringByTrimmingWhitespace();
        YSmartPtr<YString> type =
            line->substringWithRange(YMakeRange(rest.location, second.location - rest.location))
                ->stringByTrimmingWhitespace();
        YSmartPtr<YString> value =
            line->substringFromIndex(second.location + 1)->stringByTrimmingWhitespace();
        if (key->length() == 0 || type->length() == 0 || value->length() == 0) continue;
        YSmartPtr<YString> lowerKey = lowercaseKey(key);
        if (!lowerKey) continue;
        if (is(type, "i")) {
            // A number that is none keeps its text: what reads it refuses it rather than taking
            // its default (a port above all).
            int32_t number = 0;
            if (value->getIntValue(&number) != kYResultOK)
                result->setObjectForKey(value, lowerKey);
            else
                result->setObjectForKey(YNumber::numberWithInt(number), lowerKey);
        } else if (is(type, "s")) {
            result->setObjectForKey(value, lowerKey);
        }
    }
    return result;
}

void RDPFileImport::splitHostPort(const YString* value, YSmartPtr<YString>* host, int64_t* port)
{
    YSmartPtr<YString> portText;
    splitHostPortText(value, host, &portText);
    *port = portText ? HVServerPort::parse(portText) : -1;
}

void RDPFileImport::splitUserDomain(YSmartPtr<YString>* domain, YSmartPtr<YString>* user)
{
    if (!*user) return;
    YRange at = (*user)->rangeOfString(YStr("@"));
    if (at.location != YNotFound) {
        *domain = (*user)->substringFromIndex(at.location + 1);
        *user = (*user)->substringToIndex(at.location);
        return;
    }
    YRange slash = (*user)->rangeOfString(YStr("\\"));
    if (slash.location != YNotFound) {
        *domain = (*user)->substringToIndex(slash.location);
        *user = (*user)->substringFromIndex(slash.location + 1);
    }
}

void RDPFileImport::applyDesktopSize(int64_t width, int64_t height, RFBServerSettings* settings)
{
    static const int64_t kSizes[][2] = {{2048, 1536}, {1920, 1080}, {1440, 900}, {1280, 1024}, {1280, 800},
                                        {1136, 640},  {1024, 768},  {1024, 640}, {960, 640},   {800, 600}};
    YSmartPtr<YString> profile = YStr("rdp.desktopSizeProfileCustom");
    for (const auto& size : kSizes)
        if (size[0] == width && size[1] == height)
            profile =
                YString::stringWithFormat("rdp.desktopSizeProfile%lldx%lld", static_cast<long long>(width),
                                          static_cast<long long>(height));
    settings->setValueForKey(profile, YStr("rdp.desktopSizeProfile"));
    settings->setValueForKey(YNumber::numberWithLongLong(width), YStr("rdp.desktopWidth"));
    settings->setValueForKey(YNumber::numberWithLongLong(height), YStr("rdp.desktopHeight"));
}

YResult RDPFileImport::applyProperties(const YString* name, const YDictionary* properties,
                                       YSmartPtr<RFBServerSettings>* settings, bool propertyList,
                                       HVServerList* serverList, YMutableDictionary* heldBack,
                                       YSmartPtr<YString>* refusal)
{
    if (!properties) return -1;
    Values values{properties};
    YSmartPtr<YString> address;
    YSmartPtr<YString> refused;
    int64_t port = -1;
    const bool usable = addressOf(values, &address, &port, &refused);
    if (refusal) *refusal = refused;
    if (!usable) return -1;
    YSmartPtr<RFBServerSettings> created =
        HVServerSettingsFactory::createServerSettings(serverList, YStr("connectionTypeRDP"), name, address);
    if (!created) return -1;
    if (port > 0) created->setPort(static_cast<int32_t>(port));

    YSmartPtr<YString> domain = values.string("Domain");
    if (!domain) domain = values.string("domain");
    YSmartPtr<YString> user = values.string("UserName");
    if (!user) user = values.string("username");
    if (user && !domain) splitUserDomain(&domain, &user);
    if (isNonEmpty(domain)) created->setValueForKey(domain, YStr("rdp.domain"));
    if (isNonEmpty(user)) created->setValueForKey(user, YStr("rdp.username"));
    if (propertyList)
        created->setValueForKey(YStr("rdp.performanceProfileCustom"), YStr("rdp.performanceProfile"));

    YSmartPtr<YMutableDictionary> held =
        heldBack ? YSmartPtr<YMutableDictionary>(heldBack) : YMutableDictionary::dictionary();
    Visit visit{created, held};
    YSmartPtr<YMutableArray> keys = properties->allKeys();
    for (uint64_t i = 0; i < keys->count(); ++i) {
        YObject* key = keys->objectAtIndex(i);
        const YString* keyText = YCastPtr<YString>(key);
        if (keyText) visitKey(visit, keyText, properties->objectForKey(key));
    }
    if (visit.width > 0 && visit.height > 0) applyDesktopSize(visit.width, visit.height, created);
    *settings = created;
    return 0;
}

void RDPFileImport::applyHeldBack(RFBServerSettings* settings, const YDictionary* heldBack)
{
    if (!settings || !heldBack) return;
    YSmartPtr<YMutableArray> keys = heldBack->allKeys();
    for (uint64_t i = 0; i < keys->count(); ++i) {
        const YString* key = YCastPtr<YString>(keys->objectAtIndex(i));
        if (key) settings->setValueForKey(heldBack->objectForKey(key), key);
    }
}

YResult RDPFileImport::importData(const YString* name, const YData* data,
                                  YSmartPtr<RFBServerSettings>* settings, HVServerList* serverList,
                                  YSmartPtr<YDictionary>* heldBack, YSmartPtr<YString>* refusal)
{
    if (refusal) *refusal = nullptr;
    if (!data || !settings || data->length() == 0 || data->length() > kMaxFileSize) return -1;
    YResult result = -1;
    YSmartPtr<YMutableDictionary> held = YMutableDictionary::dictionary();
    if (YSmartPtr<YDictionary> root = YCast<YDictionary>(YPropertyListXML::objectWithXMLData(data))) {
        result = applyProperties(name, root, settings, true, serverList, held, refusal);
    } else {
        for (bool utf16 : {true, false}) {
            YSmartPtr<YString> text = decodeText(data, utf16);
            if (!text) continue;
            YSmartPtr<YMutableDictionary> properties = parseText(text);
            if (properties->count() == 0) continue;
            result = applyProperties(name, properties, settings, false, serverList, held, refusal);
            if (result == 0) break;
        }
    }
    if (result == 0 && heldBack) *heldBack = held;
    return result;
}
