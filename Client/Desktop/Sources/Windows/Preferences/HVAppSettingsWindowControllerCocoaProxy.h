#pragma once
// The proxy section of the network pane: the system's proxy settings or one custom SOCKS5 proxy.
// A check opens one connection through the proxy to the cloud service's host on port 443 on a
// thread of its own and shows the outcome; Apply stores the choice (the password in the keychain
// item "Halvane Proxy"), installs it as the process's proxy settings and restarts the server
// list's cloud session.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsStore.h"

#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/ProxyClients/YProxyInfo.h"

#include <array>
#include <functional>
#include <vector>

class HVServerList;
class YAppSettings;
class YKeychain;
class YSocketConnector;

class HVAppSettingsWindowControllerCocoaProxy {
public:
    // The owner (the window's controller) is kept alive by a running check's thread and names
    // the log lines; the server list is asked for when Apply restarts its cloud session.
    HVAppSettingsWindowControllerCocoaProxy(YObject* owner, std::function<HVServerList*()> serverList);
    ~HVAppSettingsWindowControllerCocoaProxy();
    // What the bound calls of the check retain.
    const YObject* object() const { return m_owner; }

    // Fills the top of the network pane, the text fields' delegate given, and adds its labels
    // and controls to the shared column A.
    void build(HVView* pane, HVTextFieldDelegate* fieldDelegate, std::vector<HVView*>& columnALabels,
               std::vector<HVView*>& columnAControls);
    void localize();
    // The shared layout put column A's controls at x: the fields stand 2 points right of it,
    // the two buttons 4 points left.
    void placeFields(const std::function<void(HVView* control, double extraOffset)>& fixControlOrigin);

    void loadProxySettings();
    void selectProxyType(int64_t type);
    void validateProxyControls();
    YSmartPtr<YProxyInfo> currentProxyInfo() const;
    void saveProxySettings();
    void proxyTypeAction(HVButton* sender);
    void proxyParamAction();
    void proxyCheckAction();
    void proxyApplyAction();
    // A field's text change: the custom value remembered and the buttons enabled again; false
    // for a field of another section.
    bool routeProxyTextChange(HVTextField* field);
    void cancelProxyCheck();

    // The custom values last loaded or typed, which refill the fields when the custom choice
    // comes back; never stored as such.
    enum ProxyField { kProxyAddress = 0, kProxyPort, kProxyUsername, kProxyPassword, kProxyFieldCount };
    YSmartPtr<YString> proxyLastCustom(ProxyField which) const;
    void setProxyLastCustom(ProxyField which, const YString* text);
    // The connector of the running check; null when none runs.
    YSocketConnector* proxyChecker() const { return m_proxyChecker.get(); }
    bool proxySettingsChanged() const { return m_proxySettingsChanged; }
    // The outcome of the last check that finished.
    YResult proxyCheckResult() const { return m_proxyCheckResult; }
    // The keychain of the proxy password (null: the shared one).
    void setKeychain(YKeychain* keychain);
    // The settings store the choice is loaded from and applied to (null: the shared one).
    void setSettings(YAppSettings* settings);
    // The time-out of one check, 10 seconds; tests shorten the wait of a check that cannot reach
    // its proxy (the socket's wait runs on the system's clock).
    void setProxyCheckTimeout(double seconds) { m_proxyCheckTimeout = seconds; }

    // The controls (outlets).
    YSmartPtr<HVTextField> m_proxyTypeLabel, m_proxyAddressLabel, m_proxyAddressField, m_proxyPortLabel,
        m_proxyPortField, m_proxyUsernameLabel, m_proxyUsernameField, m_proxyPasswordLabel,
        m_proxyPasswordField, m_proxyCheckStatusLabel;
    YSmartPtr<HVButton> m_systemProxyButton, m_customProxyButton, m_proxyCheckButton, m_proxyApplyButton;

private:
    void proxyCheckerThread(YSocketConnector* connector, YString* host, double timeout);
    void proxyCheckDone(YSocketConnector* connector, YResult result);
    bool storeCustomProxy(YAppSettings* settings, YProxyInfo* proxy);
    YSmartPtr<YKeychain> keychain() const;
    YSmartPtr<YAppSettings> settings() const;
    bool isCustomProxy() const;

    YObject* m_owner;
    std::function<HVServerList*()> m_serverList;
    YSmartPtr<YSocketConnector> m_proxyChecker;
    YResult m_proxyCheckResult = 0;
    std::array<YSmartPtr<YString>, kProxyFieldCount> m_proxyLastCustom;
    mutable YMutexInline m_proxyLastCustomMutex;
    bool m_proxySettingsChanged = false;
    double m_proxyCheckTimeout = 10;
    YSmartPtr<YKeychain> m_keychain;
    HVAppSettingsStore m_store;
};
