#pragma once
// The preferences window: one window with a toolbar of eight panes (general, security, viewer,
// keyboard, sync, SSH tunnels, RD gateways, network). The frame switches panes, resizing the
// window to each while it keeps its top edge and horizontal centre, aligns the labels and
// controls of every pane on one shared column layout, refreshes every control whenever the
// application settings change, and lets the panes that edit a host refuse a pane switch or the
// window's close. Every write goes through a notifying setter. Log tag "AppSettingsWnd".

#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsWindowController.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsStore.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoaGeneral.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoaKeyboard.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoaLayout.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoaProxy.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoaRDG.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoaSecurity.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoaSync.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoaSSH.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoaViewer.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVPrefsHostEditor.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVSSHKeySheetController.h"
#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVPopUpButton.h"
#include "Client/Desktop/Sources/Models/UI/HVSegmentedControl.h"
#include "Client/Desktop/Sources/Models/UI/HVTableView.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVToolbar.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "ZoduDideruz/AppServices/MYmTableViewRemoveAction.h"

#include "RizuDuvadudova/YResult.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class HVServerList;
class MKeychainCloud;
class YKeychain;
class YSocketConnector;
class YAutostartHelperMac;
class YClassFactory;
class YNotification;

class HVAppSettingsWindowControllerCocoa : public HVAppSettingsWindowController,
                                           public HVWindowDelegate,
                                           public HVToolbarDelegate,
                                           public HVTableViewDataSource,
                                           public HVTableViewDelegate,
                                           public HVTextFieldDelegate,
                                           public MYmTableViewRemoveAction {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    enum Pane { kGeneral = 0, kSecurity, kViewer, kKeyboard, kSync, kSSHTunnels, kRDGateways, kNetwork, kPaneCount };

    static void registerClass(YClassFactory* factory);
    HVAppSettingsWindowControllerCocoa();
    ~HVAppSettingsWindowControllerCocoa() override;
    void* cast(YClassName name) const override;

    // The frame.
    void showWithKeyMapperProfile(YString* profile) override;
    void selectSSHTunnelsPane() override;
    void selectRDGatewaysPane() override;
    void cleanup() override;
    void switchToPane(HVView* pane);
    void toolbarAction(int64_t tag);
    std::vector<std::string> toolbarSelectableItemIdentifiers() const;
    void setBoolSetting(bool value, const YString* key);
    void setIntSetting(int32_t value, const YString* key);
    // The settings store the window and each of its panes read and write (null: the shared one);
    // a window already built refreshes its settings-bound controls from it.
    void setSettings(YAppSettings* settings) override;
    YSmartPtr<YAppSettings> settings() const;
    void appSettingsChanged(YNotification* notification);
    void loginItemsDidChange(YNotification* notification);

    // What a pane that edits a host answers before a pane switch or the window's close: true
    // lets it go on; false refuses, and the pane calls the completion with the answer of its
    // alert later (1 continue editing, anything else discard). The panes that edit hosts set it.
    using StopEditCheck = std::function<bool(std::function<void(int64_t answer)> completion)>;
    struct HostEditGuard {
        const char* logName = "";
        StopEditCheck checkStopEdit;
        // Drops the host under edit and shows the pane's controls and table again.
        std::function<void()> discard;
        // True while a host is under edit.
        std::function<bool()> isEditing;
        // Shows the pane's table again after an edit ended on its own.
        std::function<void()> reload;
    };
    void setHostEditGuard(Pane pane, HostEditGuard guard);

    // General and viewer panes, each a part of its own; the refresh sets every settings-bound
    // control of the window from the store.
    void updateControlsState();
    HVAppSettingsWindowControllerCocoaGeneral& generalPane() { return m_general; }
    HVAppSettingsWindowControllerCocoaViewer& viewerPane() { return m_viewer; }
    void updateAutostartButtonState() { m_general.updateAutostartButtonState(); }
    void showIconInMenubarAction() { m_general.showIconInMenubarAction(); }
    void autostartAction() { m_general.autostartAction(); }
    void showServerListAtStartAction() { m_general.showServerListAtStartAction(); }
    void autoMergeViewerWindowsAction() { m_general.autoMergeViewerWindowsAction(); }
    void autoInstallUpdatesAction() { m_general.autoInstallUpdatesAction(); }
    void receiveBetaUpdatesAction() { m_general.receiveBetaUpdatesAction(); }
    void offerSavingCredentialsAction() { m_security.offerSavingCredentialsAction(); }
    // What the next start does with a crash report: ask, send, or never send.
    void crashReportSendingAction() { m_security.crashReportSendingAction(); }
    void defaultConnectionModeAction() { m_viewer.defaultConnectionModeAction(); }
    void controlAssistModeAction() { m_viewer.controlAssistModeAction(); }
    void pauseViewerOnHideAction() { m_viewer.pauseViewerOnHideAction(); }
    void enableClipboardNotifierAction() { m_viewer.enableClipboardNotifierAction(); }
    void enableLockIndicatorAction() { m_viewer.enableLockIndicatorAction(); }
    void defaultAutosyncClipboardAction() { m_viewer.defaultAutosyncClipboardAction(); }
    void enableAutofocusAction() { m_viewer.enableAutofocusAction(); }
    void backgroundColorAction() { m_viewer.backgroundColorAction(); }
    void enableAutoreconnectAction() { m_viewer.enableAutoreconnectAction(); }

    // Keyboard pane, a part of its own. A name no profile has (and null) gives the key mapper's
    // default profile.
    HVAppSettingsWindowControllerCocoaKeyboard& keyboardPane() { return m_keyboard; }
    static int32_t mappingProfileIndexForProfileName(const YString* name)
    {
        return HVAppSettingsWindowControllerCocoaKeyboard::mappingProfileIndexForProfileName(name);
    }
    // The localised title of a settings key followed by ":", the field labels of the host panes.
    static YSmartPtr<YString> translatedLabel(const YString* key);
    void setMappingProfile(int32_t index) { m_keyboard.setMappingProfile(index); }
    void updateKeyboardModeHint(int32_t mode) { m_keyboard.updateKeyboardModeHint(mode); }
    void mappingProfileSelectorAction() { m_keyboard.mappingProfileSelectorAction(); }
    void keyboardModeAction(HVButton* sender) { m_keyboard.keyboardModeAction(sender); }
    void keyMapAddRemoveAction() { m_keyboard.keyMapAddRemoveAction(); }
    void editKeyMappingAtIndex(int64_t row) { m_keyboard.editKeyMappingAtIndex(row); }
    void removeSelectedKeyMapping() { m_keyboard.removeSelectedKeyMapping(); }
    void modMappingsAction() { m_keyboard.modMappingsAction(); }
    void resetMappingsAction() { m_keyboard.resetMappingsAction(); }
    // The key-mapping table's cell value of a column ("On", "ClientString", "ServerString").
    YSmartPtr<YObject> tableViewObjectValue(HVTableView* table, const YString* column, int64_t row);
    void tableViewSetObjectValue(HVTableView* table, const YString* column, int64_t row);

    // Security and sync panes: the master password, the stored passwords, the cloud keychain,
    // where the server list is stored; the cloud service on the network pane.
    HVAppSettingsWindowControllerCocoaSecurity& securityPane() { return m_security; }
    void updateMasterPasswordStatus() { m_security.updateMasterPasswordStatus(); }
    void changeMasterPasswordAction() { m_security.changeMasterPasswordAction(); }
    void resetStoredPasswordsAction() { m_security.resetStoredPasswordsAction(); }
    HVAppSettingsWindowControllerCocoaSync& syncPane() { return m_sync; }
    void updateCloudKeychainState() { m_sync.updateCloudKeychainState(); }
    void hvCloudKeychainEnableAction(HVButton* sender) { m_sync.hvCloudKeychainEnableAction(sender); }
    void hvCloudKeychainChangePasswordAction() { m_sync.hvCloudKeychainChangePasswordAction(); }
    void hvCloudKeychainDeleteAction() { m_sync.hvCloudKeychainDeleteAction(); }
    void hvCloudKeychainUploadInfoAction() { m_sync.hvCloudKeychainUploadInfoAction(); }
    void keychainStateDidChange(MKeychainCloud* keychain);
    void gsSetAction() { m_sync.gsSetAction(); }
    void updateSyncPane() { m_sync.updateSyncPane(m_layout.columnAControls()); }
    void syncAction(HVButton* sender) { m_sync.syncAction(sender); }
    HVMasterPasswordEditor* masterPasswordEditor() const { return m_security.masterPasswordEditor(); }
    HVCloudKeychainPasswordEditor* cloudKeychainPasswordEditor() const { return m_sync.cloudKeychainPasswordEditor(); }
    HVCloudKeychainPasswordRequester* cloudKeychainPasswordRequester() const
    {
        return m_sync.cloudKeychainPasswordRequester();
    }
    HVGSEditor* gsEditor() const { return m_sync.gsEditor(); }
    const std::vector<YSmartPtr<HVButton>>& syncMethodButtons() const { return m_sync.syncMethodButtons(); }
    // The server list the window drives (the dispatcher's unless set): the SSH hosts and RD
    // gateways its panes edit (an edit under way is dropped) and the cloud keychain the sync pane
    // shows and observes.
    void setServerList(HVServerList* list);
    HVServerList* serverList() const { return m_serverList.get(); }
    // The keychain whose state the block shows instead of the server list's (null: the list's);
    // its state changes still come from the list's keychain.
    void setCloudKeychain(MKeychainCloud* keychain) { m_sync.setCloudKeychain(keychain); }

    // The roles' callbacks.
    bool windowShouldClose(HVUIWindow* window) override;
    std::vector<std::string> toolbarAllowedItemIdentifiers(HVToolbar* toolbar) override;
    std::vector<std::string> toolbarDefaultItemIdentifiers(HVToolbar* toolbar) override;
    YSmartPtr<HVToolbarItem> toolbarItemForItemIdentifier(HVToolbar* toolbar, const std::string& identifier,
                                                          bool willBeInserted) override;
    int64_t numberOfRowsInTableView(HVTableView* table) override;
    YSmartPtr<HVView> tableViewViewForTableColumnRow(HVTableView* table, HVTableColumn* column, int64_t row) override;
    void tableViewSelectionDidChange(HVTableView* table) override;
    void tableViewRemoveAction(YmTableView* table) override;
    bool tableViewSelectionIndexesForProposedSelection(HVTableView* table, std::vector<int64_t>* rows) override;
    void controlTextDidChange(HVTextField* field) override;

    // SSH tunnels pane, a part of its own: the server list's SSH hosts, one edited at a time on a
    // private copy.
    HVAppSettingsWindowControllerCocoaSSH& sshPane() { return m_ssh; }
    SSHServerSettings* sshSettings() const { return m_ssh.sshSettings(); }
    void sshUpdateControls() { m_ssh.sshUpdateControls(); }
    void sshUpdateSettings() { m_ssh.sshUpdateSettings(); }
    bool sshHaveNewSettings() const { return m_ssh.sshHaveNewSettings(); }
    YSmartPtr<SSHServerSettings> sshSettingsForRow(uint64_t row) const { return m_ssh.sshSettingsForRow(row); }
    void sshStartEdit(SSHServerSettings* host) { m_ssh.sshStartEdit(host); }
    bool sshCheckStopEdit(std::function<void(int64_t answer)> completion)
    {
        return m_ssh.editor()->checkStopEdit(std::move(completion));
    }
    void sshStopEdit() { m_ssh.editor()->stopEdit(); }
    void sshAdd() { m_ssh.editor()->add(); }
    void sshRemove() { m_ssh.editor()->remove(); }
    void sshAddRemoveAction() { m_ssh.sshAddRemoveAction(); }
    void sshAuthTypeAction() { m_ssh.sshAuthTypeAction(); }
    void sshKeyAction() { m_ssh.sshKeyAction(); }
    void sshKeySheetDidEnd(int64_t returnCode) { m_ssh.sshKeySheetDidEnd(returnCode); }
    HVSSHKeySheetController* sshKeySheet() const { return m_ssh.sshKeySheet(); }
    void tunnelListChanged(YNotification* notification);

    // RD gateways pane, a part of its own: the same rules over the server list's gateways.
    HVAppSettingsWindowControllerCocoaRDG& rdgPane() { return m_rdg; }
    RDGServerSettings* rdgSettings() const { return m_rdg.rdgSettings(); }
    void rdgUpdateControls() { m_rdg.rdgUpdateControls(); }
    void rdgUpdateSettings() { m_rdg.rdgUpdateSettings(); }
    bool rdgHaveNewSettings() const { return m_rdg.rdgHaveNewSettings(); }
    YSmartPtr<RDGServerSettings> rdgSettingsForRow(uint64_t row) const { return m_rdg.rdgSettingsForRow(row); }
    void rdgStartEdit(RDGServerSettings* gateway) { m_rdg.rdgStartEdit(gateway); }
    bool rdgCheckStopEdit(std::function<void(int64_t answer)> completion)
    {
        return m_rdg.editor()->checkStopEdit(std::move(completion));
    }
    void rdgStopEdit() { m_rdg.editor()->stopEdit(); }
    void rdgAdd() { m_rdg.editor()->add(); }
    void rdgRemove() { m_rdg.editor()->remove(); }
    void rdgAddRemoveAction() { m_rdg.rdgAddRemoveAction(); }
    void rdgSameCredentialsAction() { m_rdg.rdgSameCredentialsAction(); }

    // Network pane, proxy section: a part of its own (the system's proxy settings or one custom
    // SOCKS5 proxy, checked on a thread of its own and installed for the whole process).
    HVAppSettingsWindowControllerCocoaProxy& proxyPane() { return m_proxy; }
    void loadProxySettings() { m_proxy.loadProxySettings(); }
    void selectProxyType(int64_t type) { m_proxy.selectProxyType(type); }
    void validateProxyControls() { m_proxy.validateProxyControls(); }
    YSmartPtr<YProxyInfo> currentProxyInfo() const { return m_proxy.currentProxyInfo(); }
    void saveProxySettings() { m_proxy.saveProxySettings(); }
    void proxyTypeAction(HVButton* sender) { m_proxy.proxyTypeAction(sender); }
    void proxyParamAction() { m_proxy.proxyParamAction(); }
    void proxyCheckAction() { m_proxy.proxyCheckAction(); }
    void proxyApplyAction() { m_proxy.proxyApplyAction(); }
    using ProxyField = HVAppSettingsWindowControllerCocoaProxy::ProxyField;
    static constexpr ProxyField kProxyAddress = HVAppSettingsWindowControllerCocoaProxy::kProxyAddress;
    static constexpr ProxyField kProxyPort = HVAppSettingsWindowControllerCocoaProxy::kProxyPort;
    static constexpr ProxyField kProxyUsername = HVAppSettingsWindowControllerCocoaProxy::kProxyUsername;
    static constexpr ProxyField kProxyPassword = HVAppSettingsWindowControllerCocoaProxy::kProxyPassword;
    YSmartPtr<YString> proxyLastCustom(ProxyField which) const { return m_proxy.proxyLastCustom(which); }
    void setProxyLastCustom(ProxyField which, const YString* text) { m_proxy.setProxyLastCustom(which, text); }
    YSmartPtr<YString> proxyLastCustomAddress() const { return proxyLastCustom(kProxyAddress); }
    YSmartPtr<YString> proxyLastCustomPort() const { return proxyLastCustom(kProxyPort); }
    YSmartPtr<YString> proxyLastCustomUsername() const { return proxyLastCustom(kProxyUsername); }
    YSmartPtr<YString> proxyLastCustomPassword() const { return proxyLastCustom(kProxyPassword); }
    void setProxyLastCustomAddress(const YString* text) { setProxyLastCustom(kProxyAddress, text); }
    void setProxyLastCustomPort(const YString* text) { setProxyLastCustom(kProxyPort, text); }
    void setProxyLastCustomUsername(const YString* text) { setProxyLastCustom(kProxyUsername, text); }
    void setProxyLastCustomPassword(const YString* text) { setProxyLastCustom(kProxyPassword, text); }
    YSocketConnector* proxyChecker() const { return m_proxy.proxyChecker(); }
    bool proxySettingsChanged() const { return m_proxy.proxySettingsChanged(); }
    YResult proxyCheckResult() const { return m_proxy.proxyCheckResult(); }
    void setKeychain(YKeychain* keychain) { m_proxy.setKeychain(keychain); }
    void setProxyCheckTimeout(double seconds) { m_proxy.setProxyCheckTimeout(seconds); }

    // For the panes of later parts and for tests.
    // The window, built on first need (the controller is made before the toolkit runs).
    HVUIWindow* window()
    {
        loadWindow();
        return m_window.get();
    }
    HVView* pane(Pane which) const { return m_panes[which].get(); }
    HVButton* toolbarItemButton(Pane which) const { return m_itemButtons[which].get(); }
    HVView* currentPane() const;
    Pane selectedPane() const { return m_selectedPane; }
    int32_t initialKeyMapperProfileIndex() const { return m_keyboard.initialKeyMapperProfileIndex(); }
    YString* keyboardProfile() const { return m_keyboard.keyboardProfile(); }
    HVKeyMapEditor* keyMapEditor() const { return m_keyboard.keyMapEditor(); }
    HVModMapEditor* modMapEditor() const { return m_keyboard.modMapEditor(); }
    // The views of the shared columns; panes built later add theirs before the layout runs.
    std::vector<HVView*>& columnALabels() { return m_layout.columnALabels(); }
    std::vector<HVView*>& columnAControls() { return m_layout.columnAControls(); }
    std::vector<HVView*>& columnBLabels() { return m_layout.columnBLabels(); }
    std::vector<HVView*>& columnBControls() { return m_layout.columnBControls(); }
    double sharedWidth() const { return m_layout.sharedWidth(); }
    // How often the window's controls were refreshed from the store.
    int64_t refreshCount() const { return m_refreshCount; }
    void updateLayout();
    // The login items the autostart switch edits (null: the shared helper's).
    void setAutostartHelper(YAutostartHelperMac* helper) { m_general.setAutostartHelper(helper); }

private:
    static YObject* create();
    void buildWindow();
    void observeCloudKeychain();
    void stopObservingCloudKeychain();
    void makeHostEditors();
    HVPrefsHostPaneRows::Context hostPaneContext(Pane pane);
    HVPrefsHostEditor* hostEditorOf(HVTableView* table) const;
    void awakeFromNib();
    void loadWindow();
    void localizeThis();
    void selectToolbarItem(Pane which);
    bool guardAllowsLeaving(Pane current, HVView* target, bool closing);
    void resizeWindowToPane(HVView* pane);

    YSmartPtr<HVUIWindow> m_window;
    YSmartPtr<HVToolbar> m_toolbar;
    std::array<YSmartPtr<HVView>, kPaneCount> m_panes;
    std::array<YSmartPtr<HVButton>, kPaneCount> m_itemButtons;
    std::array<HostEditGuard, kPaneCount> m_guards;
    Pane m_selectedPane = kGeneral;
    YSmartPtr<HVServerList> m_serverList;
    HVAppSettingsStore m_store;
    HVAppSettingsWindowControllerCocoaGeneral m_general{this};
    HVAppSettingsWindowControllerCocoaSecurity m_security{this};
    HVAppSettingsWindowControllerCocoaViewer m_viewer{this};
    uint64_t m_lastCheckedRow = 0;
    HVAppSettingsWindowControllerCocoaSSH m_ssh{this};
    HVAppSettingsWindowControllerCocoaRDG m_rdg{this};
    HVAppSettingsWindowControllerCocoaKeyboard m_keyboard{this};
    HVAppSettingsWindowControllerCocoaSync m_sync{this, [this] { return m_serverList.get(); }, [this] { updateControlsState(); }};
    HVAppSettingsWindowControllerCocoaLayout m_layout;
    bool m_loaded = false;
    int64_t m_refreshCount = 0;
    HVAppSettingsWindowControllerCocoaProxy m_proxy{this, [this] { return m_serverList.get(); }};
};
