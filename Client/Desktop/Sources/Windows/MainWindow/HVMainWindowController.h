#pragma once
// The main window's platform-neutral logic: one object for the whole run, made on first use by
// the class factory. It owns the model of the server list shown in the window and reaches the
// window only through the bridge; menus, the dispatcher and the window's own views call it, and
// it turns their requests into calls on the dispatcher and the server list. Main thread only.

#include "Client/Desktop/Sources/Shell/MHVMainWindow.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsControllerDelegate.h"
#include "Engine/ServerList/HVServerListView.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <functional>
#include <string>
#include <vector>

class HVCloudSignIn;
class HVCommonSettings;
class HVDispatcher;
class HVMainWindowBridge;
class HVNetScanner;
class HVNetScannerInet;
class HVNetScannerView;
class HVPlatformHelper;
class HVServerList;
class HVServerSettingsController;
class YAppSettings;
class YClassFactory;
class YNotification;
class YOpenPanel;

// A new copy of the settings object, retained for the caller; null when the copy is not one.
YSmartPtr<HVCommonSettings> HVCommonSettingsCopyOf(const HVCommonSettings* settings);

class HVMainWindowController : public YObject, public MHVMainWindow, public HVServerSettingsControllerDelegate {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    HVMainWindowController();
    // A controller working for the dispatcher given and reaching the desktop through the helper
    // given; for either left null, the shared one of the moment. The window it builds and the
    // window's view controllers are handed the same dispatcher.
    explicit HVMainWindowController(HVDispatcher* dispatcher, HVPlatformHelper* platform = nullptr);
    ~HVMainWindowController() override;
    void* cast(YClassName name) const override;
    static YObject* create();
    static void registerClass(YClassFactory* factory);
    static YSmartPtr<HVMainWindowController> sharedController();

    // Life cycle.
    void initialize();
    void activate() override;
    void terminate() override;
    // After terminate: a new model over the dispatcher's current server list, so that the next
    // activate builds the window anew (tests run one window each in one process).
    void reopen();
    // The dispatcher worked for from now on (null: the shared one of the moment); the shared
    // controller, which the class factory makes, is given one this way before a reopen.
    void setDispatcher(HVDispatcher* dispatcher);
    // The settings store the window it builds next reads its layout from and saves it to (null:
    // the shared one of the moment).
    void setSettings(YAppSettings* settings);
    HVMainWindowBridge* bridge() const { return m_bridge; }
    HVServerListView* serverListView() const { return m_serverListView; }
    bool isInitialized() const { return m_initialized; }

    // Sessions.
    void observe(HVCommonSettings* settings);
    void control(const YArray* settings);
    void curtain(HVCommonSettings* settings);
    void doubleClick(HVCommonSettings* settings);
    void makeNewConnection(HVCommonSettings* settings);
    void disconnect(HVCommonSettings* settings);

    // Forwarded to the window.
    void searchServers();
    void renameServer();
    void renameScanner();
    void refreshScanner();
    void logoutScanner();
    void showChat();
    bool hasUnreadChats() override;
    void showFirstUnreadChat() override;
    void showChatForMachineUID(const YString* machineUid);
    // The hub page of the machine and the action in the browser; without its address an alert
    // tells so.
    void hubAction(const YString* machineUid, const YString* action);
    void reloadRecentConnections() override;
    void updateAppSettings();
    void connectionStateChanged(const YString* serverUid) override;

    // Entries and groups.
    void newVNCServer();
    void newRDPServer();
    void newHVPServer();
    YSmartPtr<HVCommonSettings> newServerSettings(const YString* connectionType);
    void editServer(HVCommonSettings* settings);
    void editSelectedServer();
    // Shows the settings sheet on the main window; with a session, the sheet edits that session's
    // own settings and its end continues or drops the session. False when no sheet was opened.
    bool openSettingsEditor(HVCommonSettings* settings, bool isNew, HVConnection* connection = nullptr);
    // The dispatcher's request for a session whose settings do not validate.
    bool editSettingsForConnection(HVCommonSettings* settings, HVConnection* connection) override;
    void serverSettingsControllerDidFinish(HVServerSettingsController* editor, bool saved) override;
    // The settings editors shown and not yet finished, oldest first.
    const YMutableArray* settingsEditors() const { return m_editors; }
    void selectServer(const YString* serverUid);
    void duplicateServer(HVCommonSettings* settings);
    void removeServer(HVCommonSettings* settings);
    void removeServers(const YArray* serverUids);
    void removeServersConfirmed(int64_t code, const YArray* serverUids);
    void addGroup();
    void removeScanner();
    void removeScannerConfirmed(int64_t code, HVNetScanner* scanner);
    YSmartPtr<HVNetScanner> currentStoredScanner() const;

    // The cloud's web pages, which open in the browser. The web parameters: "params" (the
    // appearance, "dark" or "light") and "lang". Each address is null without its base.
    YSmartPtr<YMutableDictionary> cloudWebParameters() const;
    // Starts a new browser sign-in (replacing one under way) and answers its page's address; null,
    // with nothing left waiting, when the cloud session has no sign-in address yet.
    YSmartPtr<YString> cloudLoginURL();
    YSmartPtr<YString> cloudStartPageURL() const;
    YSmartPtr<YString> hubPageURL(const YString* machineUid, const YString* action) const;
    // The sign-in page in the cloud pane (which opens it in the browser), or the alert
    // "Server Error: Bad WebAuth URL" and the pane's bad-page status.
    void showCloudLogin();
    // "gsauthTokens": the sign-in reply (the notification's sender) checked, its tokens handed to
    // the cloud session, or the alert "Cloud Login" with what went wrong.
    void gsauthTokensReceived(YNotification* notification);
    HVCloudSignIn* cloudSignIn() const { return m_cloudSignIn; }
    // The page of the last sign-in once that sign-in no longer waits (it ended or timed out).
    bool isEndedSignInPage(const YString* address) const;
    // The vendor's message of the day, unless "disableRemoteNotifications"; the first
    // initialisation of a run asks once.
    void checkVendorNotifications();

    // The File menu's panels: computers exported by this program in, the stored computers out,
    // RDP and VNC location files in, a recording to play.
    void importComputers();
    void exportComputers();
    void importConnectionFiles();
    void openRecording();
    // The servers folder of a twin installation, when there is one.
    static YSmartPtr<YString> twinAppServersPath();
    // Each readable ".hvserver" file of the folder as a new entry (a fresh UID when its UID is
    // taken, a unique name); the number added. The files that hold no entry go into refused.
    int64_t importComputersFromFolder(const YString* folder, std::vector<std::string>* refused = nullptr);
    // Each stored entry's shared file into the folder (never keychain secrets or device files),
    // named after the entry; the number written, -1 when the folder cannot be written (why, in
    // error).
    int64_t exportComputersToFolder(const YString* folder, std::string* error = nullptr);
    // The sheets telling what an import or an export of computers did.
    void showImportResult(const YString* folder, int64_t added, const std::vector<std::string>& refused);
    void showExportResult(const YString* folder, int64_t written, const std::string& error);
    YSmartPtr<YString> currentScannerUID() const;
    // The sheet saying that the named computer offers no connection to open.
    void showNoConnectionAlert(const YString* computerName);
    // Saves the entry through the list; a failure gets the sheet below. False when not saved.
    bool saveServer(HVCommonSettings* settings);
    // The sheet saying that these entries were not saved and why (the failing write's code),
    // and that their changes are kept and saved again.
    void showNotSavedAlert(const std::vector<YSmartPtr<HVCommonSettings>>& entries, YResult result);

private:
    YSmartPtr<HVDispatcher> dispatcher() const;
    YSmartPtr<HVPlatformHelper> platformHelper() const;
    HVServerList* serverList() const;
    void observeSignInReplies();
    HVNetScannerInet* cloudScanner() const;
    void showCloudLoginAlert(const YString* message) const;
    void scannerListChanged(HVServerListView* view);
    void scannerViewUpdated(HVServerListView* view, HVNetScannerView* scannerView);
    void cloudScannerChanged(HVNetScannerInet* scanner, bool listValid, YArray* machines);
    void showRemovalAlert(const YArray* serverUids, uint64_t localCount, uint64_t cloudCount);
    void beginAlert(const YString* title, const YString* message, const YString* defaultButton,
                    const YString* alternateButton, int32_t style, std::function<void(int64_t)> answer);

    YSmartPtr<HVDispatcher> m_dispatcher;
    YSmartPtr<HVPlatformHelper> m_platformHelper;
    YSmartPtr<YAppSettings> m_settings;
    YSmartPtr<HVMainWindowBridge> m_bridge;
    void showPanel(YOpenPanel* panel, std::function<void(const YArray*)> handler);
    void importConnectionFilesAtPaths(const YArray* paths);
    void playRecordingAtPaths(const YArray* paths);

    YSmartPtr<HVServerListView> m_serverListView;
    YSmartPtr<HVCloudSignIn> m_cloudSignIn;
    YSmartPtr<YString> m_cloudSignInPage;
    bool m_initialized = false;
    bool m_notificationsAsked = false;
    // The editors opened here, kept until their result is handled.
    YSmartPtr<YMutableArray> m_editors = YMutableArray::array();
    // The handlers of the panels shown and not yet answered.
    YSmartPtr<YMutableArray> m_panelCompletions = YMutableArray::array();
};
