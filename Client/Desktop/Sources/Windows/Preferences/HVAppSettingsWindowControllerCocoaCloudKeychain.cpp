// The cloud keychain block of the sync pane: its controls follow the sync method and the
// keychain's state (reported on any thread, refreshed on the main one), and its actions open the
// password sheets and alerts.

#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoa.h"

#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloud.h"

#include <cmath>

namespace {

constexpr const char* kHVPrefsSecurityTag = "AppSettingsWnd";
constexpr const char* kHVPrefsLabelComment = "[Mac] App Settings - label";
constexpr const char* kHVPrefsButtonComment = "[Mac] App Settings - button";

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
    int32_t status = 0;
    bool radiosEnabled = false;
    // 1 Enabled, 0 Disabled, -1 neither.
    int selected = 0;
    bool changeEnabled = false;
    bool deleteEnabled = false;
    bool greyed = true;
};

HVCloudKeychainLook HVCloudKeychainLookFor(bool cloudSync, int32_t state)
{
    if (!cloudSync) return {};
    if (state < 1 || state > 7) state = 0;
    switch (state) {
    case 1: return {1, false, 0, false, false, true};
    case 2: return {2, false, -1, false, true, false};
    case 6: return {6, true, 1, true, true, false};
    default: return {state, true, 0, false, true, false};
    }
}

YSmartPtr<YAppSettings> HVPrefsStore() { return YAppSettings::sharedSettings(); }

bool HVPrefsIsCloudSync()
{
    YSmartPtr<YAppSettings> settings = HVPrefsStore();
    YSmartPtr<YString> method = settings ? YAppSettings::stringForKey(settings, YStr("syncMethod").get()) : nullptr;
    return method && method->isEqualToString(YStr("sync.hvcloud").get());
}

void HVPrefsStoreKeychainEnabled(bool enabled)
{
    YSmartPtr<YAppSettings> settings = HVPrefsStore();
    if (!settings) return;
    YAppSettings::setBoolForKey(settings, enabled, YStr("isCloudKeychainEnabled").get());
    settings->synchronize();
}

YSmartPtr<HVAlert> HVPrefsAlert(const char* message, const char* messageComment, const char* informative,
                                const char* informativeComment, const char* button, const char* buttonComment)
{
    YSmartPtr<HVAlert> alert = YMake<HVAlert>();
    alert->setMessageText(YLocalizedString(message, messageComment).get());
    alert->setInformativeText(YLocalizedString(informative, informativeComment).get());
    alert->addButtonWithTitle(YLocalizedString(button, buttonComment).get());
    alert->addButtonWithTitle(YLocalizedString("Cancel", "").get());
    return alert;
}

void HVPrefsSizeLabelToFit(HVView* view)
{
    YSize natural = view->intrinsicContentSize();
    if (natural.width >= 0) view->setFrameSize(YSize{std::ceil(natural.width), view->frame().height});
}

} // namespace

void HVAppSettingsWindowControllerCocoa::observeCloudKeychain()
{
    // Without an executor the report is posted to the main thread, whichever thread changed it.
    if (YKeychainCloud* keychain = m_serverList ? m_serverList->cloudKeychain() : nullptr)
        keychain->stateChanged.add(this, &HVAppSettingsWindowControllerCocoa::keychainStateDidChange);
}

void HVAppSettingsWindowControllerCocoa::stopObservingCloudKeychain()
{
    if (YKeychainCloud* keychain = m_serverList ? m_serverList->cloudKeychain() : nullptr)
        keychain->stateChanged.removeTarget(this);
}

void HVAppSettingsWindowControllerCocoa::setServerList(HVServerList* list)
{
    stopObservingCloudKeychain();
    m_serverList = list;
    observeCloudKeychain();
    if (!m_loaded) return;
    m_ssh.editor()->discard();
    m_rdg.editor()->discard();
    updateControlsState();
}

MKeychainCloud* HVAppSettingsWindowControllerCocoa::shownCloudKeychain() const
{
    if (m_cloudKeychainShown) return m_cloudKeychainShown;
    return m_serverList ? m_serverList->cloudKeychain() : nullptr;
}

void HVAppSettingsWindowControllerCocoa::updateCloudKeychainState()
{
    MKeychainCloud* keychain = shownCloudKeychain();
    bool cloudSync = HVPrefsIsCloudSync();
    int32_t state = 0;
    if (cloudSync && keychain) {
        state = keychain->state();
        YLog(kHVPrefsSecurityTag, this, kYLogLevelDebug, "updating cloud keychain controls, state: %d.", int(state));
    }
    HVCloudKeychainLook look = HVCloudKeychainLookFor(cloudSync, state);
    m_hvCloudKeychainEnableButton->setEnabled(look.radiosEnabled);
    m_hvCloudKeychainDisableButton->setEnabled(look.radiosEnabled);
    m_hvCloudKeychainEnableButton->setState(look.selected == 1);
    m_hvCloudKeychainDisableButton->setState(look.selected == 0);
    m_hvCloudKeychainChangePasswordButton->setEnabled(look.changeEnabled);
    m_hvCloudKeychainDeleteButton->setEnabled(look.deleteEnabled);
    const char* comment = "[Mac] App Settings - cloud keychain status";
    m_hvCloudKeychainHint->setStringValue(YLocalizedString(kHVCloudKeychainStatusTexts[look.status], comment).get());
    m_hvCloudKeychainLabel->setStringValue(YLocalizedString("Halvane Cloud Keychain:", kHVPrefsLabelComment).get());
    for (HVTextField* text : {m_hvCloudKeychainHint.get(), m_hvCloudKeychainLabel.get()}) {
        HVTextStyle style = text->textStyle();
        style.color = look.greyed ? HVColor::systemTertiaryLabel() : HVColorValue{};
        text->setTextStyle(style);
        // The toolkit draws a disabled label in the disabled-control text colour.
        text->setEnabled(!look.greyed);
    }
    HVPrefsSizeLabelToFit(m_hvCloudKeychainHint.get());
}

void HVAppSettingsWindowControllerCocoa::beginKeychainEnableSheet(HVUIWindow* sheet)
{
    YSmartPtr<HVAppSettingsWindowControllerCocoa> keep(this);
    YSmartPtr<HVServerList> list = m_serverList;
    m_window->beginSheet(sheet, [this, keep, list](int64_t code) {
        if (code == 0) {
            YLog(kHVPrefsSecurityTag, this, kYLogLevelInfo, "cloud keychain password requester: ok.");
            HVPrefsStoreKeychainEnabled(true);
            return;
        }
        YLog(kHVPrefsSecurityTag, this, kYLogLevelInfo, "cloud keychain password requester: cancel.");
        list->setCloudKeychainPassword(nullptr, false);
    });
}

void HVAppSettingsWindowControllerCocoa::hvCloudKeychainEnableAction(HVButton* sender)
{
    if (!m_serverList) return;
    MKeychainCloud* keychain = shownCloudKeychain();
    bool enable = sender && sender->tag() == 0;
    YLogAction(kHVPrefsSecurityTag, this, "cloud keychain: enable: %d.", int(enable));
    if (!enable) {
        m_serverList->setCloudKeychainPassword(nullptr, false);
        HVPrefsStoreKeychainEnabled(false);
        return;
    }
    int32_t state = keychain ? keychain->state() : 0;
    if (state == kYKeychainCloudStateUninitialized) {
        m_cloudKeychainPasswordEditor = YMake<HVCloudKeychainPasswordEditor>(m_serverList.get(), true);
        beginKeychainEnableSheet(m_cloudKeychainPasswordEditor->window());
    } else if (state == kYKeychainCloudStateNoPassword) {
        m_cloudKeychainPasswordRequester = YMake<HVCloudKeychainPasswordRequester>(m_serverList.get());
        beginKeychainEnableSheet(m_cloudKeychainPasswordRequester->window());
    } else {
        // The radios show the keychain's state again.
        updateCloudKeychainState();
    }
}

void HVAppSettingsWindowControllerCocoa::hvCloudKeychainChangePasswordAction()
{
    if (!m_serverList) return;
    YLogAction(kHVPrefsSecurityTag, this, "cloud keychain: change password.");
    m_cloudKeychainPasswordRequester = YMake<HVCloudKeychainPasswordRequester>(m_serverList.get());
    YSmartPtr<HVAppSettingsWindowControllerCocoa> keep(this);
    m_window->beginSheet(m_cloudKeychainPasswordRequester->window(), [this, keep](int64_t code) {
        if (code != 0) {
            YLog(kHVPrefsSecurityTag, this, kYLogLevelInfo, "cloud keychain password requester: cancel.");
            return;
        }
        YLog(kHVPrefsSecurityTag, this, kYLogLevelInfo, "cloud keychain password requester: ok.");
        m_cloudKeychainPasswordEditor = YMake<HVCloudKeychainPasswordEditor>(m_serverList.get(), false);
        m_window->beginSheet(m_cloudKeychainPasswordEditor->window(), [this, keep](int64_t changed) {
            YLog(kHVPrefsSecurityTag, this, kYLogLevelInfo,
                 changed == 0 ? "cloud keychain password requester: ok." : "cloud keychain password requester: cancel.");
        });
    });
}

void HVAppSettingsWindowControllerCocoa::hvCloudKeychainDeleteAction()
{
    if (!m_serverList) return;
    YLogAction(kHVPrefsSecurityTag, this, "cloud keychain: delete.");
    YSmartPtr<HVAlert> alert =
        HVPrefsAlert("Delete Cloud Keychain", "[Mac] Delete Keychain Alert - title",
                     "This will keep the credentials you have on your devices and wipe credentials from the cloud. Are "
                     "you sure you want to continue?",
                     "[Mac] Delete Keychain Alert - message", "Delete Keychain", "[Mac] Delete Keychain Alert - button");
    YSmartPtr<HVAppSettingsWindowControllerCocoa> keep(this);
    YSmartPtr<HVServerList> list = m_serverList;
    alert->beginSheetModalForWindow(m_window.get(), [this, keep, list](int64_t code) {
        if (code != kHVAlertFirstButtonReturn) {
            YLogAction(kHVPrefsSecurityTag, this, "delete keychain: cancel.");
            return;
        }
        YLogAction(kHVPrefsSecurityTag, this, "delete keychain: delete.");
        if (MKeychainCloud* keychain = shownCloudKeychain()) {
            YResult wiped = keychain->deleteAllCloudItems();
            if (wiped != 0) YLog(kHVPrefsSecurityTag, this, kYLogLevelWarn, "delete keychain failed: %d.", int(wiped));
        }
        list->setCloudKeychainPassword(nullptr, false);
        HVPrefsStoreKeychainEnabled(false);
    });
}

void HVAppSettingsWindowControllerCocoa::hvCloudKeychainUploadInfoAction()
{
    bool on = m_hvCloudKeychainUploadInfoSwitch->state();
    YLogAction(kHVPrefsSecurityTag, this, "upload session info to cloud: %d.", int(on));
    setBoolSetting(on, YStr("uploadConnInfo").get());
}

void HVAppSettingsWindowControllerCocoa::keychainStateDidChange(MKeychainCloud* keychain)
{
    if (!m_loaded) return;
    (void)keychain;
    MKeychainCloud* shown = shownCloudKeychain();
    YLog(kHVPrefsSecurityTag, this, kYLogLevelDebug, "cloud keychain: state %d.", shown ? int(shown->state()) : 0);
    updateCloudKeychainState();
}
