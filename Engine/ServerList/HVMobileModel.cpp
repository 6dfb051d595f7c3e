#include "Engine/ServerList/HVMobileModel.h"

#include "Engine/NetScanner/HVServerInfoConnection.h"
#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/HVSettingsModel.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/RFBServerSettingsKeys.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"

using rfb_settings::text;

const YClassName HVMobileModel::kClassName = "HVMobileModel";

namespace {

constexpr const char* kHVMobileOnlySubmodel = "kRFBServerSettingsModelOption_OnlySubmodel";
constexpr const char* kHVMobileHideCategories = "kRFBServerSettingsModelOption_HideCategorySelector";
constexpr int kHVMobileDisplayKeys = 10;

// One action of the live form, offered when its flag is on in the options.
struct HVMobileAction {
    const char* id;
    const char* title;
    const char* comment;
    const char* icon;
    const char* darkIcon;
};

// clang-format off
constexpr HVMobileAction kHVMobileActions[] = {
    {"takeScreenshot", "Take Screenshot", "[iOS] take screenshot button", "action_screenshot", "action_screenshot_dark"},
    {"zoom11", "Zoom to 1:1", "[iOS] zoom 1:1 button", "action_1-1", "action_1-1_dark"},
    {"fullscreen", "Fullscreen Mode", "[iOS] fullcreen mode button", "action_fullscreen", "action_fullscreen_dark"},
    {"unlockRemoteScreen", "Unlock Remote Screen", "[iOS] unlock remote screen", "action_unlock", "action_unlock_dark"},
    {"lockRemoteScreen", "Lock Remote Screen", "[iOS] lock remote screen", "action_lock", "action_lock_dark"},
    {"hideConnInfo", "Hide Connection Info", "[iOS] hide connection info", "action_info", "action_info_dark"},
    {"showConnInfo", "Show Connection Info", "[iOS] show connection info", "action_info", "action_info_dark"},
    {"sendClipboard", "Send clipboard", "[iOS] send cb action", "action_clipboard_send", "action_clipboard_send_dark"},
    {"recvClipboard", "Receive clipboard", "[iOS] recv cb action", "action_clipboard_receive", "action_clipboard_receive_dark"},
};
// clang-format on

// A display's "modes" list holds at least one mode.
bool hvMobileHasModes(const YObject* display)
{
    const auto* dictionary = YCastPtr<YDictionary>(display);
    YSmartPtr<YArray> modes = dictionary ? dictionary->arrayForKey(text("modes")) : nullptr;
    return modes && modes->count() > 0;
}

} // namespace

void* HVMobileModel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVCommonModel::cast(name);
}

void HVMobileModel::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, HVSettingsModelImpl::kClassName,
                                                           &create, 1);
}

YObject* HVMobileModel::create()
{
    return new HVMobileModel;
}

bool HVMobileModel::acceptsKind(const YString* kind, const YObject*) const
{
    return kindIs(kind, "settingsModelKind.iOS") || kindIs(kind, "settingsModelKind.iOSLive") ||
           kindIs(kind, "settingsModelKind.Android") || kindIs(kind, "settingsModelKind.AndroidLive");
}

YSmartPtr<YMutableArray> HVMobileModel::formItems(const YString* kind, const YObject* options,
                                                  HVSettingsModel* settings)
{
    if (isLiveKind(kind)) return liveItems(kind, options, settings);
    if (auto* cloud = YCastPtr<HVCloudSettings>(settings)) return cloudEntryItems(kind, options, cloud);
    return serverEntryItems(kind, options, settings);
}

// Server entries

void HVMobileModel::addCommonHead(const YObject* options, YMutableArray* list)
{
    addHeader(list, "Common", "HV settings connection section header", 0, nullptr, nullptr);
    addKeys(list, {"name"});
    if (!optionIsOn(options, kHVMobileHideCategories)) addKeys(list, {"categories"});
    addKeys(list, {"privacy.storeThumbnail"});
}

YSmartPtr<YMutableArray> HVMobileModel::serverEntryItems(const YString* kind, const YObject* options,
                                                         HVSettingsModel* settings)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    bool withHead = !optionIsOn(options, kHVMobileOnlySubmodel);
    if (withHead) {
        addCommonHead(options, list);
        addHeader(list, "Connection", "HV settings groups section", 0, nullptr, nullptr);
        if (agentKindIs(settings, "agent.useAgentNone"))
            addKeys(list, {"address"});
        else if (cloudAllowed())
            addAgentItems(settings, list, true);
    }
    if (connectionTypeIs(settings, "connectionTypeVNC"))
        addMobileVNCRows(kind, settings, withHead, list);
    else if (connectionTypeIs(settings, "connectionTypeRDP"))
        addMobileRDPRows(kind, settings, withHead, list);
    else if (connectionTypeIs(settings, "connectionTypeHVP"))
        addMobileHVPRows(settings, withHead, list);
    return list;
}

void HVMobileModel::addMobileVNCRows(const YString* kind, HVSettingsModel* settings, bool withPort,
                                     YMutableArray* list)
{
    if (withPort) addKeys(list, {"port"});
    addHeader(list, "Authentication", "HV settings section server auth", 0, nullptr, nullptr);
    addVNCCredentialItems(settings, list);
    addHeader(list, "VNC Settings", "HV settings VNC settings section", 0, nullptr, nullptr);
    addVNCSettingsItems(settings, list, kind);
    if (agentKindIs(settings, "agent.useAgentNone")) addSSHTunnelSelector(settings, list, false, true, false);
}

void HVMobileModel::addMobileRDPRows(const YString* kind, HVSettingsModel* settings, bool withPort,
                                     YMutableArray* list)
{
    if (withPort) addKeys(list, {"rdp.port"});
    addHeader(list, "Authentication", "HV settings section server auth", 0, nullptr, nullptr);
    addKeys(list, {"rdp.username", "rdp.password", "rdp.domain"});
    addDesktopSizeItems(settings, list);
    addCompactRDPPerformanceItems(settings, list);
    addHeader(list, "Audio", "HV RDP audio section header", 0, nullptr, nullptr);
    addKeys(list, {"rdp.redirectSound", "rdp.redirectSoundRecording"});
    addHeader(list, "Keyboard", "RDP section keyboard", 0, nullptr, nullptr);
    addKeys(list, {"rdp.keyboardMode"});
    if (kindIs(kind, "settingsModelKind.Android")) {
        if (stringIs(settings, "rdp.keyboardMode", "vnc.keyboardModeKeysyms"))
            addKeys(list, {"serverKeyboardLayout"});
        addKeys(list, {"droid.keyboardType"});
    }
    if (agentKindIs(settings, "agent.useAgentNone")) addTunnelAndGatewaySelectors(settings, list);
    addHeader(list, "Advanced", "[Mobile] Server settings - section name", 0, nullptr, nullptr);
    addRDPAdvancedKeys(list, "[Mobile] Server settings - RDP Startup comment");
}

void HVMobileModel::addMobileHVPRows(HVSettingsModel* settings, bool withPort, YMutableArray* list)
{
    if (withPort && agentKindIs(settings, "agent.useAgentNone")) addKeys(list, {"hvp.port"});
    addHeader(list, "Authentication", "[Mobile] Server settings - section name", 0, nullptr, nullptr);
    addKeys(list, {"hvp.authType"});
    addHVPCredentialItems(settings, list,
                          {"[Mobile] Server settings - text field name",
                           "[Mobile] Server settings - text field name", "[Mobile] Server settings - prompt",
                           "[Mobile] Server settings - prompt"});
    addHeader(list, "Settings", "[Mobile] Server settings - section name", 0, nullptr, nullptr);
    addKeys(list, {"hvp.qualityLevel"});
    addBoolItem(list, "hvp.enableScaling", "Server Scaling", "[Mobile] Server settings - bool field name");
    addBoolItem(list, "hvp.enableSound", "Redirect Sound", "[Mobile] Server settings - bool field name");
    addKeys(list, {"hideLocalCursor", "alwaysShowCursor"});
}

// Cloud computers

YSmartPtr<YMutableArray> HVMobileModel::cloudEntryItems(const YString*, const YObject* options,
                                                        HVCloudSettings* cloudSettings)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    addCommonHead(options, list);
    addHeader(list, "Connection", "HV settings connection section header", 0, nullptr, nullptr);
    if (!cloudSettings) return list;
    YSmartPtr<YDictionary> submodelOptions =
        YDictionary::dictionaryWithObjectForKey(YNumber::numberTrue(), text(kHVMobileOnlySubmodel));
    for (YSmartPtr<HVServerInfoConnection> connection :
         YForEach<HVServerInfoConnection>(cloudSettings->connections())) {
        if (!connection) continue;
        YSmartPtr<RFBServerSettings> subsetting = cloudSettings->subsettingForConnection(connection);
        if (!subsetting) continue;
        YSmartPtr<YString> title;
        YSmartPtr<YString> type = connection->connectionType();
        if (rfb_settings::sameText(type, "connectionTypeVNC"))
            title = localized("VNC settings", "[iOS] vnc settings item in settings");
        else if (rfb_settings::sameText(type, "connectionTypeRDP"))
            title = localized("RDP settings", "[iOS] rdp settings item in settings");
        else if (rfb_settings::sameText(type, "connectionTypeHVP"))
            title = localized("VESK settings", "[iOS] rdp settings item in settings");
        addSubmodel(list, HVCloudSettings::subsettingsKey(connection), title, subsetting, submodelOptions);
    }
    return list;
}

// Live forms

YSmartPtr<YMutableArray> HVMobileModel::liveItems(const YString* kind, const YObject* options,
                                                  HVSettingsModel* settings)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    bool iOS = kindIs(kind, "settingsModelKind.iOSLive");
    if (iOS) addActionButtons(options, list);
    if (connectionTypeIs(settings, "connectionTypeVNC")) {
        addHeader(list, "VNC Settings", "HV settings VNC settings section", 0, nullptr, nullptr);
        addVNCSettingsItems(settings, list, kind);
    } else if (connectionTypeIs(settings, "connectionTypeRDP")) {
        addLiveRDPRows(kind, settings, list);
    } else if (connectionTypeIs(settings, "connectionTypeHVP")) {
        addLiveHVPRows(settings, list);
    }
    if (iOS) addViewerRows(settings, list);
    return list;
}

void HVMobileModel::addActionButtons(const YObject* options, YMutableArray* list)
{
    addHeader(list, nullptr, nullptr, 0, nullptr, nullptr);
    addButton(list, text("disconnect"), localized("Disconnect", "Disconnect button"),
              text("action_disconnect"), text("action_disconnect_dark"), true);
    for (const HVMobileAction& action : kHVMobileActions)
        if (optionIsOn(options, action.id))
            addButton(list, text(action.id), localized(action.title, action.comment), text(action.icon),
                      text(action.darkIcon), false);
}

void HVMobileModel::addLiveRDPRows(const YString* kind, HVSettingsModel* settings, YMutableArray* list)
{
    if (flagIsOn(settings, "isViewResizeable")) addDesktopSizeItems(settings, list);
    if (flagIsOn(settings, "clipboard.isAutoSyncAvailable")) {
        addHeader(list, "Settings", "RDP section settings", 0, nullptr, nullptr);
        addKeys(list, {"clipboard.isAutoSyncEnabled"});
    }
    if (kindIs(kind, "settingsModelKind.AndroidLive")) {
        addHeader(list, "Keyboard", "[Droid] keyboard section header", 0, nullptr, nullptr);
        addKeys(list, {"rdp.keyboardMode"});
        if (stringIs(settings, "rdp.keyboardMode", "vnc.keyboardModeKeysyms"))
            addKeys(list, {"serverKeyboardLayout"});
        addKeys(list, {"droid.keyboardType"});
    }
}

void HVMobileModel::addLiveHVPRows(HVSettingsModel* settings, YMutableArray* list)
{
    addHeader(list, "Connection", "HVP section settings", 0, nullptr, nullptr);
    YSmartPtr<YArray> displays = displayList(settings);
    uint64_t count = displays ? displays->count() : 0;
    if (count >= 3) addKeys(list, {"hvp.activeDisplayID"});
    // Element 0 is the whole desktop; element i is display i - 1, of which ten have a key.
    for (uint64_t i = 1; count >= 2 && i < count && i <= kHVMobileDisplayKeys; ++i)
        if (hvMobileHasModes(displays->objectAtIndex(i)))
            addDisplayModeSelect(YString::stringWithFormat("hvp.display%dModeID", static_cast<int>(i - 1)),
                                 settings, list);
    addKeys(list, {"hvp.qualityLevel", "hideLocalCursor", "alwaysShowCursor"});
}

void HVMobileModel::addViewerRows(HVSettingsModel* settings, YMutableArray* list)
{
    addHeader(list, "Viewer", "[iOS] Viewer settings section header", 0, nullptr, nullptr);
    if (!flagIsOn(settings, "hideLocalCursor")) addKeys(list, {"kHVAppSettingCursorScale"});
    addKeys(list, {"kHVAppSettingScrollInverted", "displayOnInViewer"});
    addHeader(list, "Bluetooth Mouse", "[iOS] Swiftpoint mouse settings section header", 0, nullptr, nullptr);
    addKeys(list, {"kHVAppSettingMouseSensitivity", "kHVAppSettingMouseScrollSensitivity"});
}
