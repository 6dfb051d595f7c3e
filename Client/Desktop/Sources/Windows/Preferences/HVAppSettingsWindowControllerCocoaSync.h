#pragma once
// The sync pane of the preferences window (where the server list is stored, and the cloud
// keychain block) and the cloud service row of the network pane, with the refresh of what they
// show. The keychain block's controls follow the sync method and the keychain's state, and its
// actions open the password sheets and alerts.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsStore.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVCloudKeychainPasswordEditor.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVCloudKeychainPasswordRequester.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVGSEditor.h"

#include <functional>
#include <vector>

class HVServerList;
class MKeychainCloud;

class HVAppSettingsWindowControllerCocoaSync {
public:
    // The owner (the window's controller) is kept alive while a sheet is open and names the log
    // lines; the server list is asked for when it is needed, and a choice that changes what the
    // whole window shows asks for the window's refresh.
    HVAppSettingsWindowControllerCocoaSync(YObject* owner, std::function<HVServerList*()> serverList,
                                           std::function<void()> refreshWindow);
    ~HVAppSettingsWindowControllerCocoaSync();

    // Fills the sync pane and the bottom row of the network pane; the sheets open on the window,
    // and the labels and controls join the shared column A.
    void build(HVView* syncPane, HVView* networkPane, HVUIWindow* window, std::vector<HVView*>& columnALabels,
               std::vector<HVView*>& columnAControls);
    // The texts, and the storage radios in their placeholder's place.
    void localize(std::vector<HVView*>& columnAControls);
    // Once: the two storage radios take the placeholder's place (and join column A).
    void updateSyncPane(std::vector<HVView*>& columnAControls);
    // The storage radio of the stored method, the keychain block, the upload switch, and the name
    // of the cloud service in use.
    void updateCloudControls();
    void updateCloudKeychainState();
    // "Change" follows the name of the service, as wide as the longer of the two names.
    void placeCloudServerButton();
    // The keychain whose state the block shows: the one set, else the server list's.
    MKeychainCloud* shownCloudKeychain() const;
    void setCloudKeychain(MKeychainCloud* keychain) { m_cloudKeychainShown = keychain; }
    // The settings store the method, the keychain's switch and the cloud service's address are
    // read from and written to (null: the shared one); the cloud service's editor gets it too.
    void setSettings(YAppSettings* settings) { m_store.setSettings(settings); }

    void hvCloudKeychainEnableAction(HVButton* sender);
    void hvCloudKeychainChangePasswordAction();
    void hvCloudKeychainDeleteAction();
    void hvCloudKeychainUploadInfoAction();
    void gsSetAction();
    void syncAction(HVButton* sender);

    HVCloudKeychainPasswordEditor* cloudKeychainPasswordEditor() const
    {
        return m_cloudKeychainPasswordEditor.get();
    }
    HVCloudKeychainPasswordRequester* cloudKeychainPasswordRequester() const
    {
        return m_cloudKeychainPasswordRequester.get();
    }
    HVGSEditor* gsEditor() const { return m_gsEditor.get(); }
    const std::vector<YSmartPtr<HVButton>>& syncMethodButtons() const { return m_syncMethodButtons; }

    // The controls (outlets).
    YSmartPtr<HVTextField> m_syncLabel, m_hvCloudKeychainLabel, m_hvCloudKeychainHint,
        m_hvCloudKeychainConnectionsLabel;
    YSmartPtr<HVButton> m_syncPlaceholderButton, m_hvCloudKeychainEnableButton,
        m_hvCloudKeychainDisableButton, m_hvCloudKeychainChangePasswordButton, m_hvCloudKeychainDeleteButton,
        m_hvCloudKeychainUploadInfoSwitch;
    YSmartPtr<HVTextField> m_gsLabel, m_gsCurrentLabel;
    YSmartPtr<HVButton> m_gsSetButton;

private:
    void beginKeychainEnableSheet(HVUIWindow* sheet);

    YObject* m_owner;
    std::function<HVServerList*()> m_serverList;
    std::function<void()> m_refreshWindow;
    HVView* m_syncPane = nullptr;
    HVUIWindow* m_window = nullptr;
    YSmartPtr<HVCloudKeychainPasswordEditor> m_cloudKeychainPasswordEditor;
    YSmartPtr<HVCloudKeychainPasswordRequester> m_cloudKeychainPasswordRequester;
    YSmartPtr<HVGSEditor> m_gsEditor;
    std::vector<YSmartPtr<HVButton>> m_syncMethodButtons;
    MKeychainCloud* m_cloudKeychainShown = nullptr;
    HVAppSettingsStore m_store;
};
