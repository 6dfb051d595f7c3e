// The sync pane (where the server list is stored, and the cloud keychain block) and the cloud
// service row of the network pane, with the refresh of what they show.

#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoa.h"

#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsStore.h"

#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsChanged.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVDialogParts.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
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
const HVSyncMethodItem kHVSyncMethodItems[2] = {{"In Halvane Cloud", "sync.hvcloud"}, {"Locally", "sync.folder"}};

YSmartPtr<YString> HVPrefsStoredString(const char* key)
{
    YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
    return settings ? YAppSettings::stringForKey(settings, YStr(key).get()) : nullptr;
}

} // namespace

void HVAppSettingsWindowControllerCocoa::buildSyncPane()
{
    // From the bottom: the upload switch, the two keychain buttons, the status, the two radios
    // with the keychain label, and the storage row whose radios come at run time.
    HVView* pane = m_panes[kSync].get();
    pane->setFrameSize(YSize{500, 214});
    m_syncLabel = HVDialogParts::label(pane, YRect{0, 181, 100, 17}, false, true);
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
    m_hvCloudKeychainEnableButton->setTag(0);
    m_hvCloudKeychainDisableButton->setTag(1);
    for (HVButton* radio : {m_hvCloudKeychainEnableButton.get(), m_hvCloudKeychainDisableButton.get()})
        radio->setAction([this](HVControl* sender) {
            auto* chosen = static_cast<HVButton*>(sender);
            (chosen == m_hvCloudKeychainEnableButton.get() ? m_hvCloudKeychainDisableButton : m_hvCloudKeychainEnableButton)
                ->setState(false);
            hvCloudKeychainEnableAction(chosen);
        });
    m_hvCloudKeychainChangePasswordButton->setAction([this](HVControl*) { hvCloudKeychainChangePasswordAction(); });
    m_hvCloudKeychainDeleteButton->setAction([this](HVControl*) { hvCloudKeychainDeleteAction(); });
    m_hvCloudKeychainUploadInfoSwitch->setAction([this](HVControl*) { hvCloudKeychainUploadInfoAction(); });
    m_aLabels.insert(m_aLabels.end(),
                     {m_syncLabel.get(), m_hvCloudKeychainLabel.get(), m_hvCloudKeychainConnectionsLabel.get()});
    m_aControls.insert(m_aControls.end(),
                       {m_hvCloudKeychainEnableButton.get(), m_hvCloudKeychainDisableButton.get(),
                        m_hvCloudKeychainHint.get(), m_hvCloudKeychainChangePasswordButton.get(), m_hvCloudKeychainDeleteButton.get(),
                        m_hvCloudKeychainUploadInfoSwitch.get()});
}

void HVAppSettingsWindowControllerCocoa::buildCloudServerRow()
{
    // The bottom row of the network pane: label, the name of the service in use, "Change".
    HVView* pane = m_panes[kNetwork].get();
    if (pane->frame().height < 60) pane->setFrameSize(YSize{pane->frame().width, 60});
    m_gsLabel = HVDialogParts::label(pane, YRect{0, 21, 100, 17}, false, true);
    m_gsCurrentLabel = HVDialogParts::label(pane, YRect{0, 21, 100, 17});
    m_gsSetButton = HVDialogParts::button(pane, YRect{0, 16, 80, 28});
    m_gsSetButton->setAction([this](HVControl*) { gsSetAction(); });
    m_aLabels.push_back(m_gsLabel.get());
    m_aControls.push_back(m_gsCurrentLabel.get());
}

void HVAppSettingsWindowControllerCocoa::localizeSecurityAndSync()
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
    updateSyncPane();
}

void HVAppSettingsWindowControllerCocoa::updateSyncPane()
{
    // Once: the radios take the placeholder's place.
    if (!m_syncPlaceholderButton) return;
    HVView* pane = m_panes[kSync].get();
    double height = pane->frame().height;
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
        button->setFrame(YRect{placeholder.x, placeholder.y + 20 * double(index), std::ceil(fit.width), placeholder.height});
        m_syncMethodButtons.push_back(button);
        pane->addSubview(button.get());
        m_aControls.push_back(button.get());
    }
    pane->setFrameSize(YSize{pane->frame().width, height + 20});
}

void HVAppSettingsWindowControllerCocoa::syncAction(HVButton* sender)
{
    YLogAction(kHVPrefsSyncTag, this, "sync.");
    const char* method = "";
    for (size_t index = 0; index < m_syncMethodButtons.size(); ++index)
        if (m_syncMethodButtons[index].get() == sender) method = kHVSyncMethodItems[index].method;
    int32_t kind = 0;
    if (std::string(method) == "sync.folder") {
        YLog(kHVPrefsSyncTag, this, kYLogLevelDebug, "selected Folder method.");
    } else if (std::string(method) == "sync.hvcloud") {
        YLog(kHVPrefsSyncTag, this, kYLogLevelDebug, "selected HVCloud method.");
        kind = 3;
    }
    if (YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings()) {
        settings->setObjectForKey(YStr(method).get(), YStr("syncMethod").get());
        settings->synchronize();
    }
    HVPostAppSettingsChanged();
    if (m_serverList) m_serverList->setCloudSyncEnabled(kind);
    updateControlsState();
}

void HVAppSettingsWindowControllerCocoa::gsSetAction()
{
    YLogAction(kHVPrefsSyncTag, this, "GS set.");
    m_gsEditor = YMake<HVGSEditor>(m_serverList.get());
    YSmartPtr<HVAppSettingsWindowControllerCocoa> keep(this);
    m_window->beginSheet(m_gsEditor->window(), [this, keep](int64_t code) {
        YLog(kHVPrefsSyncTag, this, kYLogLevelDebug, "GS editor done: %d.", int(code));
        m_gsEditor = nullptr;
        updateControlsState();
    });
}

void HVAppSettingsWindowControllerCocoa::updateCloudControls()
{
    // The storage radio of the stored method, the keychain block, the upload switch, and the
    // name of the cloud service in use.
    YSmartPtr<YString> method = HVPrefsStoredString("syncMethod");
    for (size_t index = 0; index < m_syncMethodButtons.size(); ++index)
        m_syncMethodButtons[index]->setState(method && method->isEqualToString(YStr(kHVSyncMethodItems[index].method).get()));
    updateCloudKeychainState();
    m_hvCloudKeychainUploadInfoSwitch->setState(HVAppSettingsStore::boolForKey("uploadConnInfo"));
    YSmartPtr<YString> url = HVGSEditor::currentURLText(m_serverList.get());
    bool standard = HVGSEditor::withoutDefaultPort(url->UTF8String()) == kHVDefaultGSURL;
    m_gsCurrentLabel->setStringValue(YLocalizedString(standard ? "Halvane Cloud" : "Custom", kHVPrefsSyncLabelComment).get());
}

void HVAppSettingsWindowControllerCocoa::placeCloudServerButton()
{
    // "Change" follows the name of the service, as wide as the longer of the two names.
    double widest = 0;
    for (const char* name : {"Halvane Cloud", "Custom"})
        widest = std::max(widest, HVUIBackend::shared()->textSize(YLocalizedString(name, kHVPrefsSyncLabelComment), 10).width);
    YRect current = m_gsCurrentLabel->frame();
    m_gsCurrentLabel->setFrameSize(YSize{std::ceil(widest) + 4, current.height});
    m_gsSetButton->setFrameOrigin(YPoint{current.x + std::ceil(widest) + 12, m_gsSetButton->frame().y});
}
