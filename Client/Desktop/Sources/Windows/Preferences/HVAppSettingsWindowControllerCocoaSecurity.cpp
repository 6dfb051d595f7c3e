/*
 * Builds and runs the rows of one settings pane, keeping no copy of the values it shows. build()
 * has to come first because the other methods use its controls directly; localize() then gives
 * them their texts, including the pop-up's items, and refresh() selects among those items. The
 * credentials switch and the crash report pop-up write straight to m_store, a new master password
 * goes to the shared controller, and the stored-password reset is handed to the shell. Both sheets
 * report back through callbacks, and a cancelled one changes no setting or password.
 */
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoaSecurity.h"

#include "Client/Desktop/Sources/Models/Settings/HVMasterPasswordController.h"
#include "Client/Desktop/Sources/Models/Settings/HVSettingsShell.h"
#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsStore.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVDialogParts.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVPrefsPaneRows.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/AppServices/YmImmediateCrashHandler.h"

#include <cmath>

namespace {

constexpr const char* kHVPrefsSecurityPaneTag = "AppSettingsWnd";
constexpr const char* kHVPrefsSecurityLabelComment = "[Mac] App Settings - label";

} // namespace

// Appends to the two column vectors without clearing them, so entries added earlier stay. The
// vectors get plain pointers while the members hold the controls, so this object has to outlive
// their use. Starting from empty vectors, one call leaves 4 labels and 5 controls: the password
// rows add 2 and 3, the rows made here add 2 and 2.
void HVAppSettingsWindowControllerCocoaSecurity::build(HVView* pane, HVUIWindow* window, std::vector<HVView*>& columnALabels,
                                                       std::vector<HVView*>& columnAControls)
{
    m_window = window;
    pane->setFrameSize(YSize{500, 190});
    buildPasswordRows(pane, columnALabels, columnAControls);
    m_crashReportsLabel = HVPrefsPaneRows::label(pane, 160);
    m_crashReportSendingSelector = HVPrefsPaneRows::popUp(pane, 160);
    m_crashReportSendingSelector->setAction([this](HVControl*) { crashReportSendingAction(); });
    m_securityPaneConnectionsLabel = HVPrefsPaneRows::label(pane, 24);
    m_offerSavingCredentialsSwitch = HVPrefsPaneRows::switchButton(pane, 24);
    m_offerSavingCredentialsSwitch->setAction([this](HVControl*) { offerSavingCredentialsAction(); });
    columnALabels.insert(columnALabels.end(), {m_crashReportsLabel.get(), m_securityPaneConnectionsLabel.get()});
    columnAControls.insert(columnAControls.end(), {m_crashReportSendingSelector.get(), m_offerSavingCredentialsSwitch.get()});
}

void HVAppSettingsWindowControllerCocoaSecurity::localize()
{
    HVPrefsPaneRows::setLabel(m_securityPaneConnectionsLabel.get(), "Connections:");
    HVPrefsPaneRows::setSwitch(m_offerSavingCredentialsSwitch.get(), "Offer saving credentials by default");
    HVPrefsPaneRows::setLabel(m_crashReportsLabel.get(), "Crash reports:");
    // In the order of the setting's values.
    HVPrefsPaneRows::setTitles(m_crashReportSendingSelector.get(), {"Ask before sending", "Always send", "Never send"},
                               "[Desktop] App Settings - crash report selector");
    using HVDialogParts::setLocalized;
    setLocalized(m_masterPasswordLabel.get(), "Master password:", kHVPrefsSecurityLabelComment);
    setLocalized(m_resetStoredPasswordsLabel.get(), "Stored passwords:", kHVPrefsSecurityLabelComment);
    setLocalized(m_resetStoredPasswordsButton.get(), "Reset All", "[Mac] App Settings - reset stored passwords button");
    // Measured after the title is set, since the width depends on the translation. Rounding up
    // keeps a fractional width from cutting the text: 83.2 becomes 84, while the height stays as
    // it was.
    YSize reset = m_resetStoredPasswordsButton->intrinsicContentSize();
    m_resetStoredPasswordsButton->setFrameSize(YSize{std::ceil(reset.width), m_resetStoredPasswordsButton->frame().height});
    updateMasterPasswordStatus();
}

// Nothing here watches the store, so this has to run again when the settings were changed
// elsewhere.
void HVAppSettingsWindowControllerCocoaSecurity::refresh()
{
    m_offerSavingCredentialsSwitch->setState(m_store.boolForKey("kHVSettingsKeySaveCredentialsByDefault"));
    YSmartPtr<YAppSettings> settings = m_store.settings();
    // The stored number is used directly as the item index, so 2 selects "Never send". Without a
    // settings object the choice falls back to 0, "Ask before sending".
    m_crashReportSendingSelector->selectItemAtIndex(
        settings ? YAppSettings::intForKey(settings, YStr(YmImmediateCrashHandler::kSendingSettingKey).get()) : 0);
}

void HVAppSettingsWindowControllerCocoaSecurity::buildPasswordRows(HVView* pane, std::vector<HVView*>& columnALabels,
                                                              std::vector<HVView*>& columnAControls)
{
    // Places the text one point above the given row position: label(124) gives a frame from 125 to
    // 142. The caller has to keep the returned pointer in a member for later use.
    auto label = [pane](double y) {
        YSmartPtr<HVTextField> made = YMake<HVTextField>(YRect{0, y + 1, 100, 17});
        made->setEditable(false);
        made->setBezeled(false);
        made->setDrawsBackground(false);
        HVTextStyle style;
        style.fontSize = 10;
        made->setTextStyle(style);
        pane->addSubview(made.get());
        return made;
    };
    m_masterPasswordLabel = label(124);
    m_masterPasswordStatusLabel = label(124);
    m_changeMasterPasswordButton = YMake<HVButton>(YRect{0, 92, 200, 28});
    m_resetStoredPasswordsLabel = label(60);
    m_resetStoredPasswordsButton = YMake<HVButton>(YRect{0, 56, 120, 28});
    // Only the two captions are right-aligned; the status text keeps the default. Each style is
    // read back first so that the font size set by the lambda survives.
    for (HVTextField* right : {m_masterPasswordLabel.get(), m_resetStoredPasswordsLabel.get()}) {
        HVTextStyle style = right->textStyle();
        style.alignment = HVTextAlignment::right;
        right->setTextStyle(style);
    }
    pane->addSubview(m_changeMasterPasswordButton.get());
    pane->addSubview(m_resetStoredPasswordsButton.get());
    m_changeMasterPasswordButton->setAction([this](HVControl*) { changeMasterPasswordAction(); });
    m_resetStoredPasswordsButton->setAction([this](HVControl*) { resetStoredPasswordsAction(); });
    columnALabels.insert(columnALabels.end(), {m_masterPasswordLabel.get(), m_resetStoredPasswordsLabel.get()});
    columnAControls.insert(columnAControls.end(), {m_masterPasswordStatusLabel.get(), m_changeMasterPasswordButton.get(),
                                           m_resetStoredPasswordsButton.get()});
}

// Serves both localize() and a finished password change. A missing controller counts as "not set",
// so the button then offers to set a password.
void HVAppSettingsWindowControllerCocoaSecurity::updateMasterPasswordStatus()
{
    YSmartPtr<HVMasterPasswordController> model = HVMasterPasswordController::sharedController();
    bool set = model && model->isPasswordSet();
    m_masterPasswordStatusLabel->setStringValue(
        YLocalizedString(set ? "Master password is set." : "Master password is not set.", kHVPrefsSecurityLabelComment).get());
    m_changeMasterPasswordButton->setTitle(
        YLocalizedString(set ? "Change Master Password" : "Set Master Password", kHVPrefsSecurityLabelComment).get());
    // Both texts differ in length between the two states, so the sizes have to be taken after the
    // new texts are in place.
    HVPrefsPaneRows::sizeToFit(m_masterPasswordStatusLabel.get());
    HVPrefsPaneRows::sizeToFit(m_changeMasterPasswordButton.get());
}

void HVAppSettingsWindowControllerCocoaSecurity::changeMasterPasswordAction()
{
    YLogAction(kHVPrefsSecurityPaneTag, m_owner, "change master password.");
    m_masterPasswordEditor = YMake<HVMasterPasswordEditor>();
    // The callback uses this and m_owner, which is a plain pointer; the captured reference keeps
    // the owner alive until the sheet is done.
    YSmartPtr<YObject> keep(m_owner);
    m_window->beginSheet(m_masterPasswordEditor->window(), [this, keep](int64_t code) {
        // The local reference keeps the editor alive for the password() call below, while
        // masterPasswordEditor() already returns null.
        YSmartPtr<HVMasterPasswordEditor> editor = m_masterPasswordEditor;
        m_masterPasswordEditor = nullptr;
        if (code != 0 || !editor) {
            YLog(kHVPrefsSecurityPaneTag, m_owner, kYLogLevelInfo, "requester: cancel.");
            return;
        }
        YLog(kHVPrefsSecurityPaneTag, m_owner, kYLogLevelInfo, "requester: set.");
        if (YSmartPtr<HVMasterPasswordController> model = HVMasterPasswordController::sharedController())
            model->setPassword(editor->password());
        updateMasterPasswordStatus();
    });
}

void HVAppSettingsWindowControllerCocoaSecurity::resetStoredPasswordsAction()
{
    YLogAction(kHVPrefsSecurityPaneTag, m_owner, "reset stored passwords.");
    YSmartPtr<HVAlert> alert = HVPrefsPaneRows::confirmAlert(
        "Reset Stored Passwords", "[Mac] Reset Passwords Alert - title",
        "All your stored passwords will be reset. Do you want to proceed?", "[Mac] Reset Passwords Alert - message",
        "Reset Passwords", "[Mac] Reset Passwords Alert - button");
    YSmartPtr<YObject> keep(m_owner);
    alert->beginSheetModalForWindow(m_window, [this, keep](int64_t code) {
        // The first button is the confirming one; every other answer leaves the stored passwords
        // alone.
        if (code != kHVAlertFirstButtonReturn) {
            YLogAction(kHVPrefsSecurityPaneTag, m_owner, "reset alert: cancel.");
            return;
        }
        YLogAction(kHVPrefsSecurityPaneTag, m_owner, "reset alert: reset.");
        if (YSmartPtr<HVSettingsShell> shell = HVSettingsShell::shared(YClassFactory::sharedFactory()))
            shell->performMenuAction(10000);
    });
}

void HVAppSettingsWindowControllerCocoaSecurity::offerSavingCredentialsAction()
{
    // The switch has already flipped when its action runs, so its state is the new value and needs
    // no negation.
    bool on = m_offerSavingCredentialsSwitch->state();
    YLogAction(kHVPrefsSecurityPaneTag, m_owner, "offer saving credentials: %d.", int(on));
    m_store.setBool(on, YStr("kHVSettingsKeySaveCredentialsByDefault").get());
}

void HVAppSettingsWindowControllerCocoaSecurity::crashReportSendingAction()
{
    // The item index itself is stored: choosing "Always send" writes 1. Reordering the titles in
    // localize() would therefore change the meaning of values already saved.
    int32_t index = int32_t(m_crashReportSendingSelector->indexOfSelectedItem());
    YLogAction(kHVPrefsSecurityPaneTag, m_owner, "crash report sending: %d.", int(index));
    m_store.setInt(index, YStr(YmImmediateCrashHandler::kSendingSettingKey).get());
}
