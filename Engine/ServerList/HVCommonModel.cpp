#include "Engine/ServerList/HVCommonModel.h"

#include "Engine/ServerList/HVSettingsModel.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/RFBServerSettingsKeys.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "ZoduDideruz/AppServices/HVGlobalPolicy.h"

using rfb_settings::isEmpty;
using rfb_settings::sameText;
using rfb_settings::text;

const YClassName HVCommonModel::kClassName = "HVCommonModel";

void* HVCommonModel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVSettingsModelImpl::cast(name);
}

// Conditions

bool HVCommonModel::stringIs(const HVSettingsModel* settings, const char* key, const char* value)
{
    return settings && sameText(settings->stringForKey(text(key)), value);
}

bool HVCommonModel::connectionTypeIs(const HVSettingsModel* settings, const char* type)
{
    return stringIs(settings, "connectionType", type);
}

bool HVCommonModel::agentKindIs(const HVSettingsModel* settings, const char* kind)
{
    return stringIs(settings, "agent.useAgentKind", kind);
}

bool HVCommonModel::flagIsOn(const HVSettingsModel* settings, const char* key)
{
    return settings && settings->boolForKey(text(key));
}

bool HVCommonModel::tunnelInUse(const HVSettingsModel* settings)
{
    return flagIsOn(settings, "ssh.useTunnel") ||
           (settings && !isEmpty(settings->stringForKey(text("ssh.tunnelUID"))));
}

bool HVCommonModel::gatewayInUse(const HVSettingsModel* settings)
{
    return flagIsOn(settings, "rdp.tsgEnabled") ||
           (settings && !isEmpty(settings->stringForKey(text("rdpTsg.UID"))));
}

bool HVCommonModel::cloudAllowed()
{
    return HVGlobalPolicy::isCloudAllowed();
}

YSmartPtr<YArray> HVCommonModel::displayList(const HVSettingsModel* settings)
{
    const auto* entry = YCastPtr<RFBServerSettings>(settings);
    return entry ? entry->displayList() : nullptr;
}

uint64_t HVCommonModel::displayCount(const HVSettingsModel* settings)
{
    YSmartPtr<YArray> displays = displayList(settings);
    return displays ? displays->count() : 0;
}

bool HVCommonModel::optionIsOn(const YObject* options, const char* name)
{
    const auto* dictionary = YCastPtr<YDictionary>(options);
    return dictionary && dictionary->boolForKey(text(name));
}

bool HVCommonModel::kindIs(const YString* kind, const char* name)
{
    return sameText(kind, name);
}

bool HVCommonModel::isLiveKind(const YString* kind)
{
    return kindIs(kind, "settingsModelKind.Live") || kindIs(kind, "settingsModelKind.iOSLive") ||
           kindIs(kind, "settingsModelKind.AndroidLive");
}

// Small makers

void HVCommonModel::addKeys(YMutableArray* list, std::initializer_list<const char*> keys)
{
    if (list) rfb_settings::addKeys(list, keys);
}

YSmartPtr<YString> HVCommonModel::localized(const char* english, const char* comment)
{
    return YLocalizedString(english, comment);
}

void HVCommonModel::addHeader(YMutableArray* list, const char* title, const char* comment, int64_t level,
                              HVSettingsModel* submodel, const char* iconID)
{
    addSectionHeader(list, title ? localized(title, comment) : nullptr, level, submodel,
                     iconID ? text(iconID) : nullptr);
}

void HVCommonModel::addSectionHintText(YMutableArray* list, const char* hintText, const char* comment,
                                       const char* iconID)
{
    addSectionHint(list, localized(hintText, comment), iconID ? text(iconID) : nullptr);
}

void HVCommonModel::addHintText(YMutableArray* list, const char* hintText, const char* comment)
{
    addHint(list, localized(hintText, comment));
}

void HVCommonModel::addBoolItem(YMutableArray* list, const char* key, const char* title, const char* comment)
{
    addBool(list, text(key), localized(title, comment), false);
}

void HVCommonModel::addSelector(YMutableArray* list, const char* type, const char* key, bool disabled)
{
    if (!list) return;
    YSmartPtr<YMutableDictionary> item = YMutableDictionary::dictionary();
    item->setObjectForKey(text(type), text("type"));
    item->setObjectForKey(text(key), text("id"));
    if (disabled) item->setObjectForKey(YNumber::numberTrue(), text("isDisabled"));
    list->addObject(item);
}

// Item groups

void HVCommonModel::addVNCCredentialItems(HVSettingsModel* settings, YMutableArray* list)
{
    addKeys(list, {"securityType"});
    addVNCSecurityKeys(settings, list, true);
}

void HVCommonModel::addVNCSecurityKeys(HVSettingsModel* settings, YMutableArray* list, bool withPlainLogon)
{
    YSmartPtr<YNumber> type = settings ? settings->numberForKey(text("securityType")) : nullptr;
    if (!type) return;
    switch (type->intValue()) {
    case 2:
        addKeys(list, {"vncPassword"});
        break;
    case 30:
        addKeys(list, {"apple.username", "apple.password"});
        break;
    case 113:
        addKeys(list, {"ultra.username", "ultra.password"});
        break;
    case 259:
        if (withPlainLogon) addKeys(list, {"plain.username", "plain.password"});
        break;
    default:
        break;
    }
}

void HVCommonModel::addVNCSettingsItems(HVSettingsModel* settings, YMutableArray* list, const YString* kind)
{
    if (!connectionTypeIs(settings, "connectionTypeVNC")) return;
    bool live = isLiveKind(kind);
    if (!live) addKeys(list, {"serverType"});
    if (kindIs(kind, "settingsModelKind.Android") || kindIs(kind, "settingsModelKind.AndroidLive"))
        addKeys(list, {"droid.keyboardType", "serverKeyboardLayout"});
    if (YSmartPtr<YString> serverType = settings->stringForKey(text("serverType"))) {
        bool apple = sameText(serverType, "apple");
        if (apple)
            addAppleServerKeys(settings, list, live);
        else
            addGenericServerKeys(serverType, list);
        // With Apple's keyboard mode that sends the clipboard, there is nothing to synchronise.
        if (live && flagIsOn(settings, "clipboard.isAutoSyncAvailable") &&
            (!apple || !flagIsOn(settings, "apple.keyboardModeSendClipboard")))
            addKeys(list, {"clipboard.isAutoSyncEnabled"});
    }
    addKeys(list, {"hideLocalCursor"});
}

void HVCommonModel::addAppleServerKeys(HVSettingsModel* settings, YMutableArray* list, bool live)
{
    if (!live) addKeys(list, {"apple.encryptionMode"});
    addKeys(list, {"apple.qualityLevel", "apple.serverScalingEnabled"});
    if (!live) return;
    // The whole desktop and at least two displays.
    if (displayCount(settings) >= 3) addKeys(list, {"apple.activeDisplayID"});
    if (flagIsOn(settings, "apple.displayTypeSupported")) addKeys(list, {"apple.displayType"});
}

void HVCommonModel::addGenericServerKeys(const YString* serverType, YMutableArray* list)
{
    // These servers run on one known system, so asking for it makes no sense.
    if (!rfb_settings::isOneOf(serverType, {"ultra", "x11vnc", "serverType.vine"})) addKeys(list, {"hostOS"});
    if (rfb_settings::isOneOf(serverType, {"serverType.auto", "other"})) addKeys(list, {"vnc.keyboardMode"});
    addKeys(list, {"generic.preferredEncodings", "generic.preferredBpp"});
}

void HVCommonModel::addSSHTunnelSelector(HVSettingsModel*, YMutableArray* list, bool disabled,
                                         bool withHeader, bool withHint)
{
    if (withHeader) addHeader(list, "SSH Tunnel", "SSH section", 0, nullptr, "ssh");
    addSelector(list, "sshServer", "ssh.tunnelUID", disabled);
    if (disabled && withHint)
        addHintText(list, "You can only use SSH tunnel if RD Gateway is disabled", "SSH disabled");
}

void HVCommonModel::addRDGatewaySelector(HVSettingsModel*, YMutableArray* list, bool disabled,
                                         bool withHeader, bool withHint)
{
    if (withHeader) addHeader(list, "RD Gateway", "HV settings section RD gateway", 0, nullptr, nullptr);
    addSelector(list, "rdGatewayUID", "rdpTsg.UID", disabled);
    if (disabled && withHint)
        addHintText(list, "You can only use RD Gateway if SSH tunnel is disabled", "TSG disabled");
}

void HVCommonModel::addAgentItems(HVSettingsModel* settings, YMutableArray* list, bool machineUIDEditable)
{
    if (!connectionTypeIs(settings, "connectionTypeHVP")) addKeys(list, {"agent.useAgentKind"});
    if (agentKindIs(settings, "agent.useLocal"))
        addKeys(list, {"address", "agent.port"});
    else if (agentKindIs(settings, "agent.useCloud"))
        addMachineUIDItem(list, !machineUIDEditable);
}

void HVCommonModel::addMachineUIDItem(YMutableArray* list, bool disabled)
{
    addString(list, text("agent.machineUID"), localized("Computer ID", "Agent Machine UID"),
              localized("computer ID", "Agent Machine UID prompt"), false, disabled);
}

void HVCommonModel::addHVPCredentialItems(HVSettingsModel* settings, YMutableArray* list,
                                          const HVPCredentialTexts& texts)
{
    YSmartPtr<YNumber> type = settings ? settings->numberForKey(text("hvp.authType")) : nullptr;
    int32_t authType = type ? type->intValue() : 6;
    if (authType == 6) {
        addKeys(list, {"hvp.username"});
        addPassword(list, text("hvp.password"), localized("Password", texts.passwordComment),
                    localized("password", texts.passwordPromptComment), false);
    } else if (authType == 5) {
        addPassword(list, text("hvp.password"), localized("Access Code", texts.accessCodeComment),
                    localized("access code", texts.accessCodePromptComment), false);
    }
}

void HVCommonModel::addRDPExperienceKeys(YMutableArray* list)
{
    addKeys(list, {"rdp.enableWallpaper", "rdp.enableFullWindowDrag", "rdp.enableMenuAnimations",
                   "rdp.enableTheming", "rdp.enableCursorShadow", "rdp.enableCursorSettings",
                   "rdp.enableFontSmoothing", "rdp.enableDesktopComposition"});
}

void HVCommonModel::addDesktopSizeItems(HVSettingsModel* settings, YMutableArray* list)
{
    addHeader(list, "Desktop", "RDP section settings", 0, nullptr, nullptr);
    addKeys(list, {"rdp.desktopSizeProfile"});
    if (stringIs(settings, "rdp.desktopSizeProfile", "rdp.desktopSizeProfileCustom"))
        addKeys(list, {"rdp.desktopWidth", "rdp.desktopHeight"});
    addKeys(list, {"rdp.desktopScaleProfile"});
    addHintText(
        list,
        "Note: Autofit and Desktop Scale are only available on non-server Windows editions starting from 8.1",
        "Autofit hint");
}

void HVCommonModel::addCompactRDPPerformanceItems(HVSettingsModel* settings, YMutableArray* list)
{
    addHeader(list, "Performance", "HV RDP performance section header", 0, nullptr, nullptr);
    addKeys(list, {"rdp.performanceProfile", "rdp.compression", "rdp.colorDepth"});
    if (stringIs(settings, "rdp.performanceProfile", "rdp.performanceProfileCustom")) {
        addRDPExperienceKeys(list);
        addKeys(list, {"rdp.enableNSCodec", "rdp.enableRemoteFX", "rdp.RemoteFXMode"});
    }
    addKeys(list, {"rdp.enableEGFX"});
}

void HVCommonModel::addTunnelAndGatewaySelectors(HVSettingsModel* settings, YMutableArray* list)
{
    addSSHTunnelSelector(settings, list, gatewayInUse(settings), true, true);
    addRDGatewaySelector(settings, list, tunnelInUse(settings), true, true);
}

void HVCommonModel::addRDPAdvancedKeys(YMutableArray* list, const char* hintComment)
{
    addKeys(list, {"rdp.consoleSession", "rdp.alternateShell", "rdp.shellWorkingDirectory"});
    addHintText(list, "Startup and console options are only available on Windows Server versions",
                hintComment);
}

// Display modes

namespace {

struct HVCommonModelModeFields {
    double scale = 0;
    int64_t physicalWidth = 0;
    int64_t physicalHeight = 0;
    int64_t refreshRate = 0;
    bool interlaced = false;
};

double hvCommonModelReal(const YDictionary* mode, const char* key)
{
    YSmartPtr<YNumber> number = mode ? mode->numberForKey(text(key)) : nullptr;
    return number ? number->doubleValue() : 0;
}

int64_t hvCommonModelInteger(const YDictionary* mode, const char* key)
{
    YSmartPtr<YNumber> number = mode ? mode->numberForKey(text(key)) : nullptr;
    return number ? number->longValue() : 0;
}

HVCommonModelModeFields hvCommonModelFieldsOf(const YObject* value)
{
    const auto* mode = YCastPtr<YDictionary>(value);
    HVCommonModelModeFields fields;
    fields.scale = hvCommonModelReal(mode, "scale");
    fields.physicalWidth = hvCommonModelInteger(mode, "physicalWidth");
    fields.physicalHeight = hvCommonModelInteger(mode, "physicalHeight");
    fields.refreshRate = hvCommonModelInteger(mode, "refreshRate");
    fields.interlaced = mode && mode->boolForKey(text("interlaced"));
    return fields;
}

// -1 when the larger value is a's, so that larger values go first.
template <class T> int hvCommonModelDescending(T a, T b)
{
    if (a > b) return -1;
    if (a < b) return 1;
    return 0;
}

int64_t hvCommonModelSortFunction(const YObject* a, const YObject* b, void*)
{
    return HVCommonModel::compareDisplayModes(a, b);
}

constexpr int kHVCommonModelDisplayKeys = 10;

// The display index the key names, or -1 for a key of another form.
int hvCommonModelDisplayIndex(const YString* key)
{
    for (int index = 0; index < kHVCommonModelDisplayKeys; ++index)
        if (key && key->isEqualToString(YString::stringWithFormat("hvp.display%dModeID", index)))
            return index;
    return -1;
}

} // namespace

int HVCommonModel::compareDisplayModes(const YObject* a, const YObject* b)
{
    HVCommonModelModeFields first = hvCommonModelFieldsOf(a);
    HVCommonModelModeFields second = hvCommonModelFieldsOf(b);
    if (int order = hvCommonModelDescending(first.scale, second.scale)) return order;
    if (int order = hvCommonModelDescending(first.physicalWidth, second.physicalWidth)) return order;
    if (int order = hvCommonModelDescending(first.physicalHeight, second.physicalHeight)) return order;
    if (int order = hvCommonModelDescending(first.refreshRate, second.refreshRate)) return order;
    // Progressive first: false before true.
    return hvCommonModelDescending(!first.interlaced, !second.interlaced);
}

void HVCommonModel::sortDisplayModes(YMutableArray* modes)
{
    if (modes) modes->sortUsingFunction(&hvCommonModelSortFunction);
}

YSmartPtr<YString> HVCommonModel::resolutionName(int64_t width, int64_t height, bool interlaced)
{
    if (width == 1920 && height == 1080) return text(interlaced ? "1080i" : "1080p");
    if (width == 1280 && height == 720) return text(interlaced ? "720i" : "720p");
    return YString::stringWithFormat("%lldx%lld", static_cast<long long>(width),
                                     static_cast<long long>(height));
}

YSmartPtr<YString> HVCommonModel::displayModeTitle(const YDictionary* mode, bool isMac)
{
    int64_t logicalWidth = hvCommonModelInteger(mode, "logicalWidth");
    int64_t logicalHeight = hvCommonModelInteger(mode, "logicalHeight");
    if (isMac && hvCommonModelReal(mode, "scale") > 1.5)
        return YString::stringWithFormat(
            "%lldx%lld Retina (%lldx%lld)", static_cast<long long>(logicalWidth),
            static_cast<long long>(logicalHeight),
            static_cast<long long>(hvCommonModelInteger(mode, "physicalWidth")),
            static_cast<long long>(hvCommonModelInteger(mode, "physicalHeight")));
    return resolutionName(logicalWidth, logicalHeight, mode && mode->boolForKey(text("interlaced")));
}

void HVCommonModel::addDisplayModeSelect(const YString* key, HVSettingsModel* settings, YMutableArray* list)
{
    int index = hvCommonModelDisplayIndex(key);
    if (index < 0 || !list) return;
    bool isMac = stringIs(settings, "hostOS", "macosx");
    YSmartPtr<YArray> displays = displayList(settings);
    uint64_t count = displays ? displays->count() : 0;

    YSmartPtr<YMutableArray> values = YMutableArray::array();
    YSmartPtr<YMutableArray> friendlyValues = YMutableArray::array();
    // Element 0 is the whole desktop, so display d is element d + 1.
    if (static_cast<uint64_t>(index) + 1 < count) {
        const auto* display =
            YCastPtr<YDictionary>(displays->objectAtIndex(static_cast<uint64_t>(index) + 1));
        YSmartPtr<YMutableArray> modes =
            display ? display->objectForKeyAs<YMutableArray>(text("modes")) : nullptr;
        sortDisplayModes(modes);
        for (uint64_t i = 0; modes && i < modes->count(); ++i) {
            const auto* mode = YCastPtr<YDictionary>(modes->objectAtIndex(i));
            YSmartPtr<YObject> modeID = mode ? mode->objectForKey(text("modeId")) : nullptr;
            // A mode without an identifier could not be chosen; leaving it out keeps the two
            // lists index by index.
            if (!modeID) continue;
            values->addObject(modeID);
            friendlyValues->addObject(displayModeTitle(mode, isMac));
        }
    }
    YSmartPtr<YString> title =
        count > 2
            ? YString::stringWithFormat(localized("Display %d Resolution", "Display Resolution"), index + 1)
            : localized("Display Resolution", "Display Resolution");

    YSmartPtr<YMutableDictionary> item = YMutableDictionary::dictionary();
    item->setObjectForKey(text("select"), text("type"));
    item->setObjectForKey(const_cast<YString*>(key), text("id"));
    item->setObjectForKey(title, text("localizedTitle"));
    item->setObjectForKey(values, text("values"));
    item->setObjectForKey(friendlyValues, text("friendlyValues"));
    list->addObject(item);
}
