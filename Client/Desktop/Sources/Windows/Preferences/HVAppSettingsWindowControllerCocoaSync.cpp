/*
 * Runs the controls for where connections are stored, for the cloud keychain and for the gateway
 * in use. build() creates the controls, localize() sets their texts and swaps a placeholder for
 * the real storage radios, and updateCloudControls() then shows the current state. The stored
 * "syncMethod" decides whether the keychain block is active; within it, the keychain's own state
 * picks the look. User actions change the settings and the server list, which is asked for again
 * through a function at each use, and the longer steps go through sheets whose callbacks hold the
 * owner.
 */
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoaSync.h"

#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsStore.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVPrefsPaneRows.h"

#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsChanged.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVDialogParts.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloud.h"
#include "ZoduDideruz/HTTPProto/GS/HVDefaultGSURL.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr const char* kHVPrefsSyncTag = "AppSettingsWnd";
constexpr const char* kHVPrefsSyncLabelComment = "[Mac] App Settings - label";

struct HVSyncMethodItem {
    const char* title;
    const char* method;
};
// The position matters: entry i belongs to m_syncMethodButtons[i], both when a click is turned
// into a method and when the stored method is shown.
const HVSyncMethodItem kHVSyncMethodItems[2] = {{"In Halvane Cloud", "sync.hvcloud"}, {"Locally", "sync.folder"}};

YSmartPtr<YString> HVPrefsStoredString(YAppSettings* settings, const char* key)
{
    return settings ? YAppSettings::stringForKey(settings, YStr(key).get()) : nullptr;
}

// Indexed by HVCloudKeychainLook::status, so there has to be one text for each value from 0 to 7.
const char* const kHVCloudKeychainStatusTexts[8] = {
    "Enable to synchronize credentials between your devices.",
    "No cloud connection.",
    "Synchronizing...",
    "Keychain is uninitialized.",
    "Password is not set.",
    "Invalid password.",
    "Credentials synchronized with cloud.",
    "Old version, please upgrade.",
};

// What the keychain block shows in one situation.
struct HVCloudKeychainLook {
    // The defaults describe the inactive block: first hint, everything disabled, "Disabled"
    // selected and the text grey.
    int32_t status = 0;
    bool radiosEnabled = false;
    // 1 Enabled, 0 Disabled, -1 neither.
    int selected = 0;
    bool changeEnabled = false;
    bool deleteEnabled = false;
    bool greyed = true;
};

// Maps a keychain state to one fixed look and touches no control, so all combinations can be read
// here. Without cloud sync the state is ignored.
HVCloudKeychainLook HVCloudKeychainLookFor(bool cloudSync, int32_t state)
{
    if (!cloudSync) return {};
    // Keeps the status inside the text table. A state of 9 becomes 0 and takes the default row:
    // first hint, radios usable, "Disabled" selected.
    if (state < 1 || state > 7) state = 0;
    switch (state) {
    case 1: return {1, false, 0, false, false, true};
    // While synchronizing neither radio is selected and both are locked, but the keychain can
    // still be deleted.
    case 2: return {2, false, -1, false, true, false};
    // The one state in which "Enabled" is selected and the password can be changed.
    case 6: return {6, true, 1, true, true, false};
    default: return {state, true, 0, false, true, false};
    }
}

// A missing settings object or a method that was never stored counts as no cloud sync.
bool HVPrefsIsCloudSync(YAppSettings* settings)
{
    YSmartPtr<YString> method = settings ? YAppSettings::stringForKey(settings, YStr("syncMethod").get()) : nullptr;
    return method && method->isEqualToString(YStr("sync.hvcloud").get());
}

// Records only the choice; the password is handled by the callers through the server list. Without
// settings nothing is stored.
void HVPrefsStoreKeychainEnabled(YAppSettings* settings, bool enabled)
{
    if (!settings) return;
    YAppSettings::setBoolForKey(settings, enabled, YStr("isCloudKeychainEnabled").get());
    settings->synchronize();
}

} // namespace

// Both functions are called without testing whether they are empty, so the caller has to pass real
// ones. The server list function may return null.
HVAppSettingsWindowControllerCocoaSync::HVAppSettingsWindowControllerCocoaSync(YObject* owner,
                                                                               std::function<HVServerList*()> serverList,
                                                                               std::function<void()> refreshWindow)
    : m_owner(owner), m_serverList(std::move(serverList)), m_refreshWindow(std::move(refreshWindow))
{
}

HVAppSettingsWindowControllerCocoaSync::~HVAppSettingsWindowControllerCocoaSync() = default;


void HVAppSettingsWindowControllerCocoaSync::build(HVView* syncPane, HVView* networkPane, HVUIWindow* window,
                                                   std::vector<HVView*>& columnALabels, std::vector<HVView*>& columnAControls)
{
    m_syncPane = syncPane;
    m_window = window;
    // From the bottom: the upload switch, the two keychain buttons, the status, the two radios
    // with the keychain label, and the storage row whose radios come at run time.
    HVView* pane = syncPane;
    pane->setFrameSize(YSize{500, 214});
    m_syncLabel = HVDialogParts::label(pane, YRect{0, 181, 100, 17}, false, true);
    // Holds the position of the storage radios until updateSyncPane() replaces it. That is also
    // why it is not added to columnAControls below.
    m_syncPlaceholderButton = HVDialogParts::radio(pane, YRect{0, 180, 200, 18});
    m_hvCloudKeychainLabel = HVDialogParts::label(pane, YRect{0, 149, 100, 17}, false, true);
    m_hvCloudKeychainEnableButton = HVDialogParts::radio(pane, YRect{0, 148, 200, 18});
    m_hvCloudKeychainDisableButton = HVDialogParts::radio(pane, YRect{0, 128, 200, 18});
    m_hvCloudKeychainHint = HVDialogParts::label(pane, YRect{0, 104, 200, 17});
    m_hvCloudKeychainChangePasswordButton = HVDialogParts::button(pane, YRect{0, 72, 160, 28});
    m_hvCloudKeychainDeleteButton = HVDialogParts::button(pane, YRect{0, 44, 160, 28});
    m_hvCloudKeychainConnectionsLabel = HVDialogParts::label(pane, YRect{0, 17, 100, 17}, false, true);
    m_hvCloudKeychainUploadInfoSwitch = YMake<HVButton>(YRect{0, 16, 200, 18});
    m_hvCloudKeychainUploadInfoSwitch->setButtonType(HVButtonType::switchButton);
    pane->addSubview(m_hvCloudKeychainUploadInfoSwitch.get());
    // hvCloudKeychainEnableAction() reads these tags: 0 means enable, anything else disable.
    m_hvCloudKeychainEnableButton->setTag(0);
    m_hvCloudKeychainDisableButton->setTag(1);
    for (HVButton* radio : {m_hvCloudKeychainEnableButton.get(), m_hvCloudKeychainDisableButton.get()})
        radio->setAction([this](HVControl* sender) {
            // The other radio is cleared by hand before the action runs, because the action may
            // redraw both from the keychain's state and that result has to be the last one.
            auto* chosen = static_cast<HVButton*>(sender);
            (chosen == m_hvCloudKeychainEnableButton.get() ? m_hvCloudKeychainDisableButton : m_hvCloudKeychainEnableButton)
                ->setState(false);
            hvCloudKeychainEnableAction(chosen);
        });
    m_hvCloudKeychainChangePasswordButton->setAction([this](HVControl*) { hvCloudKeychainChangePasswordAction(); });
    m_hvCloudKeychainDeleteButton->setAction([this](HVControl*) { hvCloudKeychainDeleteAction(); });
    m_hvCloudKeychainUploadInfoSwitch->setAction([this](HVControl*) { hvCloudKeychainUploadInfoAction(); });
    columnALabels.insert(columnALabels.end(),
                         {m_syncLabel.get(), m_hvCloudKeychainLabel.get(), m_hvCloudKeychainConnectionsLabel.get()});
    columnAControls.insert(columnAControls.end(),
                       {m_hvCloudKeychainEnableButton.get(), m_hvCloudKeychainDisableButton.get(),
                        m_hvCloudKeychainHint.get(), m_hvCloudKeychainChangePasswordButton.get(), m_hvCloudKeychainDeleteButton.get(),
                        m_hvCloudKeychainUploadInfoSwitch.get()});

    // The bottom row of the network pane: label, the name of the service in use, "Change".
    HVView* network = networkPane;
    // Only ever raises the height: a pane 40 high becomes 60, one 120 high stays as it is.
    if (network->frame().height < 60) network->setFrameSize(YSize{network->frame().width, 60});
    m_gsLabel = HVDialogParts::label(network, YRect{0, 21, 100, 17}, false, true);
    m_gsCurrentLabel = HVDialogParts::label(network, YRect{0, 21, 100, 17});
    m_gsSetButton = HVDialogParts::button(network, YRect{0, 16, 80, 28});
    m_gsSetButton->setAction([this](HVControl*) { gsSetAction(); });
    columnALabels.push_back(m_gsLabel.get());
    // The "Change" button is left out of the column, because placeCloudServerButton() positions it
    // relative to this label.
    columnAControls.push_back(m_gsCurrentLabel.get());
}

// The column is passed on because the storage radios are created, and join it, only during the
// first call.
void HVAppSettingsWindowControllerCocoaSync::localize(std::vector<HVView*>& columnAControls)
{
    using HVDialogParts::setLocalized;
    setLocalized(m_syncLabel.get(), "Store connections:", "[Mac] App Settings - label");
    const char* radio = "[Mac] App Settings - radio button";
    setLocalized(m_hvCloudKeychainEnableButton.get(), "Enabled", radio);
    setLocalized(m_hvCloudKeychainDisableButton.get(), "Disabled", radio);
    setLocalized(m_hvCloudKeychainChangePasswordButton.get(), "Change Password", "[Mac] App Settings - button");
    setLocalized(m_hvCloudKeychainDeleteButton.get(), "Delete Keychain", "[Mac] App Settings - button");
    setLocalized(m_hvCloudKeychainConnectionsLabel.get(), "Connections:", kHVPrefsSyncLabelComment);
    setLocalized(m_hvCloudKeychainUploadInfoSwitch.get(), "Upload Session Info to Cloud", "[Mac] App Settings - switch");
    setLocalized(m_gsLabel.get(), "Halvane Gateway:", "[Mac] Settings - label");
    setLocalized(m_gsSetButton.get(), "Change", "[Mac] Settings - button");
    updateSyncPane(columnAControls);
}

void HVAppSettingsWindowControllerCocoaSync::updateSyncPane(std::vector<HVView*>& columnAControls)
{
    // Once: the radios take the placeholder's place.
    if (!m_syncPlaceholderButton) return;
    HVView* pane = m_syncPane;
    double height = pane->frame().height;
    // The frame has to be read before the placeholder is released, since it gives both radios
    // their position and height.
    YRect placeholder = m_syncPlaceholderButton->frame();
    m_syncPlaceholderButton->removeFromSuperview();
    m_syncPlaceholderButton = nullptr;
    m_syncMethodButtons.clear();
    for (size_t index = 0; index < 2; ++index) {
        YSmartPtr<HVButton> button = YMake<HVButton>(placeholder);
        button->setButtonType(HVButtonType::radio);
        button->setTitle(YLocalizedString(kHVSyncMethodItems[index].title, "[Mac] App Settings - sync selector").get());
        button->setAction([this](HVControl* sender) { syncAction(static_cast<HVButton*>(sender)); });
        YSize fit = button->intrinsicContentSize();
        // The second radio sits 20 above the first: with the placeholder at 180, the cloud radio
        // gets 180 and the local one 200. The width is rounded up to hold the translated title.
        button->setFrame(YRect{placeholder.x, placeholder.y + 20 * double(index), std::ceil(fit.width), placeholder.height});
        m_syncMethodButtons.push_back(button);
        pane->addSubview(button.get());
        columnAControls.push_back(button.get());
    }
    // Makes room for the additional radio, so a height of 214 becomes 234.
    pane->setFrameSize(YSize{pane->frame().width, height + 20});
}

// The clicked radio is found by its position among the buttons, which gives the method to store.
// The radios themselves are not set here; that is left to the code that shows the stored method.
void HVAppSettingsWindowControllerCocoaSync::syncAction(HVButton* sender)
{
    YLogAction(kHVPrefsSyncTag, m_owner, "sync.");
    const char* method = "";
    for (size_t index = 0; index < m_syncMethodButtons.size(); ++index)
        if (m_syncMethodButtons[index].get() == sender) method = kHVSyncMethodItems[index].method;
    int32_t kind = 0;
    if (std::string(method) == "sync.folder") {
        YLog(kHVPrefsSyncTag, m_owner, kYLogLevelDebug, "selected Folder method.");
    } else if (std::string(method) == "sync.hvcloud") {
        YLog(kHVPrefsSyncTag, m_owner, kYLogLevelDebug, "selected HVCloud method.");
        kind = 3;
    }
    // Stored before the notification, the server list call and the window refresh below, so that
    // code reading "syncMethod" from any of them finds the new method.
    if (YSmartPtr<YAppSettings> settings = m_store.settings()) {
        settings->setObjectForKey(YStr(method).get(), YStr("syncMethod").get());
        settings->synchronize();
    }
    HVPostAppSettingsChanged();
    if (HVServerList* list = m_serverList()) list->setCloudSyncEnabled(kind);
    m_refreshWindow();
}

// The editor gets the server list and the settings, so this method only opens the sheet and
// refreshes afterwards.
void HVAppSettingsWindowControllerCocoaSync::gsSetAction()
{
    YLogAction(kHVPrefsSyncTag, m_owner, "GS set.");
    m_gsEditor = YMake<HVGSEditor>(m_serverList(), m_store.settings().get());
    YSmartPtr<YObject> keep(m_owner);
    m_window->beginSheet(m_gsEditor->window(), [this, keep](int64_t code) {
        YLog(kHVPrefsSyncTag, m_owner, kYLogLevelDebug, "GS editor done: %d.", int(code));
        // The editor is dropped and the window refreshed whatever the result code, which is only
        // logged.
        m_gsEditor = nullptr;
        m_refreshWindow();
    });
}

void HVAppSettingsWindowControllerCocoaSync::updateCloudControls()
{
    // The storage radio of the stored method, the keychain block, the upload switch, and the
    // name of the cloud service in use.
    YSmartPtr<YString> method = HVPrefsStoredString(m_store.settings().get(), "syncMethod");
    // Each radio is compared on its own, so with no stored method, or an unknown one, both end up
    // off.
    for (size_t index = 0; index < m_syncMethodButtons.size(); ++index)
        m_syncMethodButtons[index]->setState(method && method->isEqualToString(YStr(kHVSyncMethodItems[index].method).get()));
    updateCloudKeychainState();
    m_hvCloudKeychainUploadInfoSwitch->setState(m_store.boolForKey("uploadConnInfo"));
    YSmartPtr<YString> url = HVGSEditor::currentURLText(m_serverList());
    // The default port is removed before comparing, so the standard address counts as standard
    // with or without it. Any other address is shown as "Custom".
    bool standard = HVGSEditor::withoutDefaultPort(url->UTF8String()) == kHVDefaultGSURL;
    m_gsCurrentLabel->setStringValue(YLocalizedString(standard ? "Halvane Cloud" : "Custom", kHVPrefsSyncLabelComment).get());
}

// Measuring both names keeps the button in place when the shown name changes. The label's own
// position has to be final before this runs, because the button is placed from it.
void HVAppSettingsWindowControllerCocoaSync::placeCloudServerButton()
{
    // "Change" follows the name of the service, as wide as the longer of the two names.
    double widest = 0;
    for (const char* name : {"Halvane Cloud", "Custom"})
        widest = std::max(widest, HVUIBackend::shared()->textSize(YLocalizedString(name, kHVPrefsSyncLabelComment), 10).width);
    // For a widest name of 60.3 the label becomes 65 wide and the button starts 73 to the right of
    // the label's left edge, which leaves a gap of 8.
    YRect current = m_gsCurrentLabel->frame();
    m_gsCurrentLabel->setFrameSize(YSize{std::ceil(widest) + 4, current.height});
    m_gsSetButton->setFrameOrigin(YPoint{current.x + std::ceil(widest) + 12, m_gsSetButton->frame().y});
}

// A keychain set in m_cloudKeychainShown takes precedence over the server list's own. The result
// can be null, so callers have to check it.
MKeychainCloud* HVAppSettingsWindowControllerCocoaSync::shownCloudKeychain() const
{
    if (m_cloudKeychainShown) return m_cloudKeychainShown;
    HVServerList* list = m_serverList();
    return list ? list->cloudKeychain() : nullptr;
}

// Redraws the whole keychain block from the stored method and the keychain's state. It also undoes
// a radio click that led to no change.
void HVAppSettingsWindowControllerCocoaSync::updateCloudKeychainState()
{
    MKeychainCloud* keychain = shownCloudKeychain();
    bool cloudSync = HVPrefsIsCloudSync(m_store.settings().get());
    // Stays 0 when cloud sync is on but there is no keychain, which gives usable radios with
    // "Disabled" selected.
    int32_t state = 0;
    if (cloudSync && keychain) {
        state = keychain->state();
        YLog(kHVPrefsSyncTag, m_owner, kYLogLevelDebug, "updating cloud keychain controls, state: %d.", int(state));
    }
    HVCloudKeychainLook look = HVCloudKeychainLookFor(cloudSync, state);
    m_hvCloudKeychainEnableButton->setEnabled(look.radiosEnabled);
    m_hvCloudKeychainDisableButton->setEnabled(look.radiosEnabled);
    // Two separate comparisons let the value -1 switch both radios off.
    m_hvCloudKeychainEnableButton->setState(look.selected == 1);
    m_hvCloudKeychainDisableButton->setState(look.selected == 0);
    m_hvCloudKeychainChangePasswordButton->setEnabled(look.changeEnabled);
    m_hvCloudKeychainDeleteButton->setEnabled(look.deleteEnabled);
    const char* comment = "[Mac] App Settings - cloud keychain status";
    m_hvCloudKeychainHint->setStringValue(YLocalizedString(kHVCloudKeychainStatusTexts[look.status], comment).get());
    m_hvCloudKeychainLabel->setStringValue(YLocalizedString("Halvane Cloud Keychain:", kHVPrefsSyncLabelComment).get());
    for (HVTextField* text : {m_hvCloudKeychainHint.get(), m_hvCloudKeychainLabel.get()}) {
        HVTextStyle style = text->textStyle();
        // The default value is set explicitly when the block is active; otherwise the grey of an
        // earlier pass would remain.
        style.color = look.greyed ? HVColor::systemTertiaryLabel() : HVColorValue{};
        text->setTextStyle(style);
        // The toolkit draws a disabled label in the disabled-control text colour.
        text->setEnabled(!look.greyed);
    }
    // The hints differ in length, so the size has to follow each new text.
    HVPrefsPaneRows::sizeToFit(m_hvCloudKeychainHint.get());
}

// Shared by both ways of enabling the keychain. The caller has to make sure there is a server
// list, since the cancel branch uses it unchecked.
void HVAppSettingsWindowControllerCocoaSync::beginKeychainEnableSheet(HVUIWindow* sheet)
{
    YSmartPtr<YObject> keep(m_owner);
    // Held from the moment the sheet opens, so a cancel reaches the same list even if
    // m_serverList() returns another one by then.
    YSmartPtr<HVServerList> list = m_serverList();
    m_window->beginSheet(sheet, [this, keep, list](int64_t code) {
        if (code == 0) {
            YLog(kHVPrefsSyncTag, m_owner, kYLogLevelInfo, "cloud keychain password requester: ok.");
            // The choice is stored only after the sheet ends with 0, so an unfinished attempt
            // never marks the keychain as enabled.
            HVPrefsStoreKeychainEnabled(m_store.settings().get(), true);
            return;
        }
        YLog(kHVPrefsSyncTag, m_owner, kYLogLevelInfo, "cloud keychain password requester: cancel.");
        list->setCloudKeychainPassword(nullptr, false);
    });
}

// Disabling takes effect at once, while enabling depends on the keychain's state and needs a
// password sheet first. Without a server list neither does anything.
void HVAppSettingsWindowControllerCocoaSync::hvCloudKeychainEnableAction(HVButton* sender)
{
    if (!m_serverList()) return;
    MKeychainCloud* keychain = shownCloudKeychain();
    bool enable = sender && sender->tag() == 0;
    YLogAction(kHVPrefsSyncTag, m_owner, "cloud keychain: enable: %d.", int(enable));
    if (!enable) {
        // The password is dropped first, then the stored choice is switched off.
        m_serverList()->setCloudKeychainPassword(nullptr, false);
        HVPrefsStoreKeychainEnabled(m_store.settings().get(), false);
        return;
    }
    int32_t state = keychain ? keychain->state() : 0;
    // An uninitialized keychain opens the password editor, while one that only lacks its password
    // opens the requester. Any other state, such as 0 for a missing keychain, opens no sheet.
    if (state == kYKeychainCloudStateUninitialized) {
        m_cloudKeychainPasswordEditor = YMake<HVCloudKeychainPasswordEditor>(m_serverList(), true);
        beginKeychainEnableSheet(m_cloudKeychainPasswordEditor->window());
    } else if (state == kYKeychainCloudStateNoPassword) {
        m_cloudKeychainPasswordRequester = YMake<HVCloudKeychainPasswordRequester>(m_serverList());
        beginKeychainEnableSheet(m_cloudKeychainPasswordRequester->window());
    } else {
        // The radios show the keychain's state again.
        updateCloudKeychainState();
    }
}

// Runs two sheets in a row: the requester, then the editor for the new password. The second opens
// only if the first ends with 0, and the stored enabled choice is not touched.
void HVAppSettingsWindowControllerCocoaSync::hvCloudKeychainChangePasswordAction()
{
    if (!m_serverList()) return;
    YLogAction(kHVPrefsSyncTag, m_owner, "cloud keychain: change password.");
    m_cloudKeychainPasswordRequester = YMake<HVCloudKeychainPasswordRequester>(m_serverList());
    YSmartPtr<YObject> keep(m_owner);
    m_window->beginSheet(m_cloudKeychainPasswordRequester->window(), [this, keep](int64_t code) {
        if (code != 0) {
            YLog(kHVPrefsSyncTag, m_owner, kYLogLevelInfo, "cloud keychain password requester: cancel.");
            return;
        }
        YLog(kHVPrefsSyncTag, m_owner, kYLogLevelInfo, "cloud keychain password requester: ok.");
        m_cloudKeychainPasswordEditor = YMake<HVCloudKeychainPasswordEditor>(m_serverList(), false);
        // Capturing keep again carries the owner's lifetime over to the second sheet, after the
        // first callback is gone.
        m_window->beginSheet(m_cloudKeychainPasswordEditor->window(), [this, keep](int64_t changed) {
            YLog(kHVPrefsSyncTag, m_owner, kYLogLevelInfo,
                 changed == 0 ? "cloud keychain password requester: ok." : "cloud keychain password requester: cancel.");
        });
    });
}

// Nothing is deleted until the alert is confirmed with its first button. Confirming also turns the
// keychain off in the settings.
void HVAppSettingsWindowControllerCocoaSync::hvCloudKeychainDeleteAction()
{
    if (!m_serverList()) return;
    YLogAction(kHVPrefsSyncTag, m_owner, "cloud keychain: delete.");
    YSmartPtr<HVAlert> alert =
        HVPrefsPaneRows::confirmAlert("Delete Cloud Keychain", "[Mac] Delete Keychain Alert - title",
                     "This will keep the credentials you have on your devices and wipe credentials from the cloud. Are "
                     "you sure you want to continue?",
                     "[Mac] Delete Keychain Alert - message", "Delete Keychain", "[Mac] Delete Keychain Alert - button");
    YSmartPtr<YObject> keep(m_owner);
    // The list is held from here to the answer, whereas the keychain is looked up only once the
    // answer arrives.
    YSmartPtr<HVServerList> list = m_serverList();
    alert->beginSheetModalForWindow(m_window, [this, keep, list](int64_t code) {
        if (code != kHVAlertFirstButtonReturn) {
            YLogAction(kHVPrefsSyncTag, m_owner, "delete keychain: cancel.");
            return;
        }
        YLogAction(kHVPrefsSyncTag, m_owner, "delete keychain: delete.");
        if (MKeychainCloud* keychain = shownCloudKeychain()) {
            // The result is checked only for logging, with 0 meaning success.
            YResult wiped = keychain->deleteAllCloudItems();
            if (wiped != 0) YLog(kHVPrefsSyncTag, m_owner, kYLogLevelWarn, "delete keychain failed: %d.", int(wiped));
        }
        list->setCloudKeychainPassword(nullptr, false);
        HVPrefsStoreKeychainEnabled(m_store.settings().get(), false);
    });
}

// Stores the switch's state under the same key that updateCloudControls() reads back.
void HVAppSettingsWindowControllerCocoaSync::hvCloudKeychainUploadInfoAction()
{
    bool on = m_hvCloudKeychainUploadInfoSwitch->state();
    YLogAction(kHVPrefsSyncTag, m_owner, "upload session info to cloud: %d.", int(on));
    m_store.setBool(on, YStr("uploadConnInfo").get());
}
