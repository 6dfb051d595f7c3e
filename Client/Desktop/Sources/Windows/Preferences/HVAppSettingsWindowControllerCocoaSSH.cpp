#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoaSSH.h"

#include "Client/Desktop/Sources/Models/Settings/HVKeyStrings.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVPrefsPaneRows.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVSSHKeySheetController.h"
#include "Client/Desktop/Sources/Models/UI/HVTableColumn.h"
#include "Engine/ServerList/HVServerList.h"
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloud.h"
#include "Engine/ServerList/RDGServerSettings.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cmath>

namespace {

constexpr const char* kHVPrefsSSHTag = "AppSettingsWnd";
constexpr const char* kHVPrefsSSHPublicKey = "ssh.tunnelAuthType.publickey";
constexpr const char* kHVPrefsSSHPassword = "ssh.tunnelAuthType.passwordOrInteractive";


// The field's text, or null when it is empty (the key is then removed).
YSmartPtr<YString> HVPrefsTextOrNull(const HVTextField* field)
{
    return HVPrefsPaneRows::isEmpty(field) ? nullptr : YSmartPtr<YString>(field->stringValue());
}

// The port field as a 32-bit number (text that is no number gives 0), or null when empty.
YSmartPtr<YNumber> HVPrefsPortOrNull(const HVTextField* field)
{
    if (HVPrefsPaneRows::isEmpty(field)) return nullptr;
    return YNumber::numberWithInt(field->stringValue()->intValue());
}

void HVPrefsShowText(HVTextField* field, const YString* text) { field->setStringValue(text ? text : YString::string().get()); }

} // namespace

void HVAppSettingsWindowControllerCocoaSSH::build(const HVPrefsHostPaneRows::Context& context, HVUIWindow* window)
{
    // Rows from the top: host, port, user, method, then the password row, in whose place the
    // private key rows stand with public-key login.
    using namespace HVPrefsHostPaneRows;
    m_pane = context.pane;
    m_window = window;
    HVView* pane = m_pane;
    pane->setFrameSize(YSize{500, 250});
    m_sshTableView = table(context, &m_sshAddRemoveControl);
    m_sshAddRemoveControl->setAction([this](HVControl*) { sshAddRemoveAction(); });
    m_sshHostLabel = label(context, 200);
    m_sshHostField = field(context, 200);
    m_sshPortLabel = label(context, 170);
    m_sshPortField = field(context, 170);
    m_sshUsernameLabel = label(context, 140);
    m_sshUsernameField = field(context, 140);
    m_sshAuthTypeLabel = label(context, 108);
    m_sshAuthTypeSelector = YMake<HVPopUpButton>(YRect{0, 106, 180, 26});
    m_sshAuthTypeSelector->setAction([this](HVControl*) { sshAuthTypeAction(); });
    pane->addSubview(m_sshAuthTypeSelector.get());
    context.columnBControls->push_back(m_sshAuthTypeSelector.get());
    m_sshPasswordLabel = label(context, 78);
    m_sshPasswordField = field(context, 78, true);
    m_sshKeyLabel = label(context, 48);
    m_sshKeyStatusLabel = YMake<HVTextField>(YRect{0, 51, 60, 17});
    m_sshKeyStatusLabel->setEditable(false);
    m_sshKeyStatusLabel->setBezeled(false);
    m_sshKeyStatusLabel->setDrawsBackground(false);
    HVTextStyle small;
    small.fontSize = 10;
    m_sshKeyStatusLabel->setTextStyle(small);
    pane->addSubview(m_sshKeyStatusLabel.get());
    m_sshKeyButton = YMake<HVButton>(YRect{0, 44, 80, 28});
    m_sshKeyButton->setAction([this](HVControl*) { sshKeyAction(); });
    pane->addSubview(m_sshKeyButton.get());
    context.columnBControls->push_back(m_sshKeyButton.get());
    m_sshKeyPassphraseLabel = label(context, 18);
    m_sshKeyPassphraseField = field(context, 18, true);
}

void HVAppSettingsWindowControllerCocoaSSH::localize()
{
    const char* placeholder = "[Mac] App Settings - placeholder";
    HVPrefsHostPaneRows::setKeyLabel(m_sshHostLabel.get(), "ssh.tunnelHost");
    m_sshHostField->setPlaceholderString(YLocalizedString("required", placeholder).get());
    HVPrefsHostPaneRows::setKeyLabel(m_sshPortLabel.get(), "ssh.tunnelPort");
    m_sshPortField->setPlaceholderString(HVKeyStrings::localizedStringForKey(YStr("promptPortSSH").get()).get());
    HVPrefsHostPaneRows::setKeyLabel(m_sshAuthTypeLabel.get(), "ssh.tunnelAuthType");
    m_sshAuthTypeSelector->removeAllItems();
    for (const char* type : {kHVPrefsSSHPassword, kHVPrefsSSHPublicKey})
        m_sshAuthTypeSelector->addItemWithTitle(HVKeyStrings::localizedStringForKey(YStr(type).get()).get());
    HVPrefsHostPaneRows::setKeyLabel(m_sshUsernameLabel.get(), "ssh.tunnelUsername");
    m_sshUsernameField->setPlaceholderString(YLocalizedString("required", placeholder).get());
    HVPrefsHostPaneRows::setKeyLabel(m_sshPasswordLabel.get(), "ssh.tunnelPassword");
    YSmartPtr<YString> ask = HVKeyStrings::localizedStringForKey(YStr("promptSSHPassword").get());
    m_sshPasswordField->setPlaceholderString(ask.get());
    HVPrefsHostPaneRows::setKeyLabel(m_sshKeyLabel.get(), "ssh.tunnelPrivateKeyPathContent");
    m_sshKeyButton->setTitle(YLocalizedString("Import", "[Mac] App Settings - button").get());
    HVPrefsHostPaneRows::setKeyLabel(m_sshKeyPassphraseLabel.get(), "ssh.tunnelPublicKeyPassphrase");
    m_sshKeyPassphraseField->setPlaceholderString(ask.get());
}

void HVAppSettingsWindowControllerCocoaSSH::makeEditor(const YSmartPtr<HVServerList>* serverList, uint64_t* lastCheckedRow)
{
    HVPrefsHostEditor::Hooks ssh;
    ssh.prefix = "SSH";
    ssh.noun = "tunnel";
    ssh.newRowText = "New SSH Tunnel";
    ssh.removeMessage = "Remove SSH Tunnel";
    ssh.storedHosts = [](HVServerList* list) { return list->sshServers(); };
    ssh.lookup = [](HVServerList* list, const YString* uid) -> YSmartPtr<HVGatewaySettings> {
        return list->sshServerWithUID(uid);
    };
    ssh.save = [](HVServerList* list, HVGatewaySettings* host) { list->saveSSHServer(YCastPtr<SSHServerSettings>(host)); };
    ssh.remove = [](HVServerList* list, const YString* uid) { list->removeSSHServer(uid); };
    ssh.makeNew = [](HVServerList* list) -> YSmartPtr<HVGatewaySettings> {
        return YMake<SSHServerSettings>(list->cloudKeychain());
    };
    ssh.updateControls = [this] { sshUpdateControls(); };
    ssh.updateSettings = [this] { sshUpdateSettings(); };
    ssh.isUntouched = [this] {
        for (HVTextField* field : {m_sshHostField.get(), m_sshPortField.get(), m_sshUsernameField.get(),
                                   m_sshPasswordField.get(), m_sshKeyPassphraseField.get()})
            if (!HVPrefsPaneRows::isEmpty(field)) return false;
        return !sshSettings()->privateKeyContent();
    };
    ssh.focusFirstField = [this] { m_window->makeFirstResponder(m_sshHostField.get()); };
    m_sshEditor = std::make_unique<HVPrefsHostEditor>(std::move(ssh), serverList, lastCheckedRow);
    m_sshEditor->setTable(m_sshTableView.get());
    m_sshEditor->setWindow(m_window);
}

SSHServerSettings* HVAppSettingsWindowControllerCocoaSSH::sshSettings() const
{
    return m_sshEditor ? YCastPtr<SSHServerSettings>(m_sshEditor->settings()) : nullptr;
}

YSmartPtr<SSHServerSettings> HVAppSettingsWindowControllerCocoaSSH::sshSettingsForRow(uint64_t row) const
{
    return YCast<SSHServerSettings>(m_sshEditor->settingsForRow(row).get());
}

void HVAppSettingsWindowControllerCocoaSSH::sshStartEdit(SSHServerSettings* host) { m_sshEditor->startEdit(host); }

void HVAppSettingsWindowControllerCocoaSSH::sshUpdateControls()
{
    SSHServerSettings* host = sshSettings();
    bool editing = host != nullptr;
    m_sshAddRemoveControl->setEnabled(!editing || !sshHaveNewSettings(), 0);
    m_sshAddRemoveControl->setEnabled(editing, 1);
    for (HVControl* control : std::initializer_list<HVControl*>{
             m_sshHostField.get(), m_sshPortField.get(), m_sshAuthTypeSelector.get(), m_sshUsernameField.get(),
             m_sshPasswordField.get(), m_sshKeyButton.get(), m_sshKeyPassphraseField.get()})
        control->setEnabled(editing);
    YSmartPtr<YNumber> port = host ? host->dictionary()->numberForKey(YStr("ssh.tunnelPort").get()) : nullptr;
    HVPrefsShowText(m_sshHostField.get(), host ? host->host().get() : nullptr);
    HVPrefsShowText(m_sshPortField.get(), port ? YString::stringWithFormat("%lld", (long long)port->longValue()).get() : nullptr);
    HVPrefsShowText(m_sshUsernameField.get(), host ? host->username().get() : nullptr);
    HVPrefsShowText(m_sshPasswordField.get(), host ? host->password().get() : nullptr);
    HVPrefsShowText(m_sshKeyPassphraseField.get(), host ? host->publicKeyPassphrase().get() : nullptr);
    bool publicKey = host && host->usesPublicKey();
    m_sshAuthTypeSelector->selectItemAtIndex(publicKey ? 1 : 0);
    bool keySet = host && host->privateKeyContent();
    m_sshKeyStatusLabel->setStringValue(YLocalizedString(keySet ? "Set" : "Not set", "[Mac] App Settings - SSH key status").get());
    // The labels take the disabled text colour while nothing is edited.
    for (HVTextField* label : {m_sshHostLabel.get(), m_sshPortLabel.get(), m_sshAuthTypeLabel.get(), m_sshUsernameLabel.get(),
                               m_sshPasswordLabel.get(), m_sshKeyLabel.get(), m_sshKeyPassphraseLabel.get()})
        label->setEnabled(editing);
    for (HVView* view : std::initializer_list<HVView*>{m_sshPasswordLabel.get(), m_sshPasswordField.get()})
        view->setHidden(publicKey);
    for (HVView* view : std::initializer_list<HVView*>{m_sshKeyLabel.get(), m_sshKeyStatusLabel.get(), m_sshKeyButton.get(),
                                                       m_sshKeyPassphraseLabel.get(), m_sshKeyPassphraseField.get()})
        view->setHidden(!publicKey);
    if (publicKey) placeSSHKeyRows();
}

void HVAppSettingsWindowControllerCocoaSSH::placeSSHKeyRows()
{
    // The key rows move into the password row's place, under the method row.
    YRect method = m_sshAuthTypeLabel->frame(), popUp = m_sshAuthTypeSelector->frame();
    YRect key = m_sshKeyLabel->frame();
    m_sshKeyLabel->setFrameOrigin(YPoint{key.x, method.y - key.height - 13});
    YSize status = m_sshKeyStatusLabel->intrinsicContentSize();
    YRect statusFrame{popUp.x, method.y - m_sshKeyStatusLabel->frame().height - 13, std::ceil(status.width),
                      m_sshKeyStatusLabel->frame().height};
    m_sshKeyStatusLabel->setFrame(statusFrame);
    YSize button = m_sshKeyButton->intrinsicContentSize();
    double buttonHeight = m_sshKeyButton->frame().height;
    m_sshKeyButton->setFrame(YRect{statusFrame.x + statusFrame.width, popUp.y - buttonHeight - 3, std::ceil(button.width), buttonHeight});
    YRect passphrase = m_sshKeyPassphraseLabel->frame();
    m_sshKeyPassphraseLabel->setFrameOrigin(YPoint{passphrase.x, m_sshKeyLabel->frame().y - passphrase.height - 13});
    YRect field = m_sshKeyPassphraseField->frame();
    m_sshKeyPassphraseField->setFrameOrigin(YPoint{field.x, m_sshKeyButton->frame().y - field.height - 3});
}

void HVAppSettingsWindowControllerCocoaSSH::sshUpdateSettings()
{
    SSHServerSettings* host = sshSettings();
    if (!host) return;
    bool publicKey = m_sshAuthTypeSelector->indexOfSelectedItem() == 1;
    YSmartPtr<YString> empty = YString::string();
    host->setHost(HVPrefsTextOrNull(m_sshHostField.get()).get());
    host->setPort(HVPrefsPortOrNull(m_sshPortField.get()).get());
    host->setAuthType(YStr(publicKey ? kHVPrefsSSHPublicKey : kHVPrefsSSHPassword).get());
    host->setUsername(HVPrefsTextOrNull(m_sshUsernameField.get()).get());
    YSmartPtr<YString> password = HVPrefsTextOrNull(m_sshPasswordField.get());
    host->setPassword(password ? password.get() : publicKey ? nullptr : empty.get());
    YSmartPtr<YString> passphrase = HVPrefsTextOrNull(m_sshKeyPassphraseField.get());
    host->setPublicKeyPassphrase(passphrase ? passphrase.get() : publicKey ? empty.get() : nullptr);
}

void HVAppSettingsWindowControllerCocoaSSH::sshAddRemoveAction()
{
    int64_t segment = m_sshAddRemoveControl->selectedSegment();
    YLogAction(kHVPrefsSSHTag, m_owner, "SSH tunnels: add/remove: %d.", int(segment));
    if (segment == 0)
        m_sshEditor->add();
    else
        m_sshEditor->remove();
}

void HVAppSettingsWindowControllerCocoaSSH::sshAuthTypeAction()
{
    YLogAction(kHVPrefsSSHTag, m_owner, "SSH tunnels: auth type.");
    sshUpdateSettings();
    sshUpdateControls();
    m_sshTableView->reloadData();
}

void HVAppSettingsWindowControllerCocoaSSH::sshKeyAction()
{
    YLogAction(kHVPrefsSSHTag, m_owner, "SSH tunnels: key file.");
    if (m_sshKeySheet || !sshSettings()) return;
    m_sshKeySheet = YMake<HVSSHKeySheetController>();
    YSmartPtr<YObject> keep(m_owner);
    m_window->beginSheet(m_sshKeySheet->window(), [this, keep](int64_t code) { sshKeySheetDidEnd(code); });
}

void HVAppSettingsWindowControllerCocoaSSH::sshKeySheetDidEnd(int64_t returnCode)
{
    YSmartPtr<HVSSHKeySheetController> sheet = m_sshKeySheet;
    m_sshKeySheet = nullptr;
    if (returnCode != 0 || !sheet) {
        YLog(kHVPrefsSSHTag, m_owner, kYLogLevelInfo, "SSH key sheet: canceled.");
        return;
    }
    YLog(kHVPrefsSSHTag, m_owner, kYLogLevelInfo, "SSH key sheet: key content ready.");
    YSmartPtr<YData> key = sheet->keyContent();
    YLog(kHVPrefsSSHTag, m_owner, kYLogLevelDebug, "key string size: %d.", int(key ? key->length() : 0));
    if (SSHServerSettings* host = sshSettings()) host->setPrivateKeyContent(key && key->length() ? key.get() : nullptr);
    sshUpdateControls();
    m_sshTableView->reloadData();
}
