#pragma once
// The application's dispatcher: one object, made by the class factory on first request and kept
// by it until shut-down. At start-up it prepares the data folder, reads the connection history,
// settles the synchronisation method, the cloud service address and the process-wide proxy, and
// creates and starts the server list; it answers the server list's events (history, tunnel
// lists, cloud storage errors, cloud keychain states) and at shut-down drops what is open.
// Everything runs on the main thread.

#include "Client/Desktop/Sources/Models/MultiViewer/MHVMultiViewerDispatcher.h"
#include "Client/Desktop/Sources/Models/Viewer/MHVInitDialogDelegate.h"
#include "Client/Desktop/Sources/Shell/MHVServerConnectionDelegate.h"
#include "Client/Desktop/Sources/Shell/MHVServerConnectionInitDelegate.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <functional>
#include <string>
#include <vector>

class HVCommonSettings;
class HVConnection;
class HVInitDialogController;
class HVMultiViewerController;
class HVServerConnection;
class HVRemoteConnection;
class HVServerList;
class HVUIWindow;
class HVViewerWithActions;
class MHVRemoteConnectionRFB;
class MKeychainCloud;
class RFBServerSettings;
class YBitmap;
class YData;
class YClassFactory;
class YKeychain;
class YNotification;

class HVDispatcher : public YObject,
                     public MHVServerConnectionDelegate,
                     public MHVServerConnectionInitDelegate,
                     public MHVInitDialogDelegate,
                     public MHVMultiViewerDispatcher {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // Makes the viewer of an initialised session (multi-window when asked); the toolkit's viewer
    // installs one. Without one the fallback makes it (the tests' stand-in registers itself so),
    // and without either the session has no viewer.
    using ViewerCreator =
        std::function<YSmartPtr<HVViewerWithActions>(HVServerConnection*, bool multiWindow)>;
    static void setViewerCreator(ViewerCreator creator);
    static void setFallbackViewerCreator(ViewerCreator creator);
    // Rebuilds the status-bar menu, which lists the recent connections and marks the live ones;
    // the main window's module installs it, and without one nothing is rebuilt.
    using StatusMenuRebuilder = std::function<void()>;
    static void setStatusMenuRebuilder(StatusMenuRebuilder rebuilder);

    // The cloud keychain states that turn the cloud keychain off.
    static constexpr int32_t kCloudKeychainPasswordChanged = 5;
    static constexpr int32_t kCloudKeychainNewerVersion = 7;

    HVDispatcher();
    ~HVDispatcher() override;
    void* cast(YClassName name) const override;

    static YObject* create();
    static void registerClass(YClassFactory* factory);
    // The class factory's shared dispatcher, or null.
    static YSmartPtr<HVDispatcher> instance();

    // Start-up, once, after the settings defaults are in place.
    void init(int argc, const char* const* argv);
    // Shut-down, once.
    void terminate();
    // The start-up decision once launching is done: the queued arguments are processed from now on.
    void finishStartup();
    // Once: an empty list among the queued ones brings the main window forward, else it comes
    // up when "isShowingServerListAtStart" is on.
    void processDelayedArguments();

    // The window title of a hub web page.
    static YSmartPtr<YString> hubPageTitle(const YString* pagePath);
    bool hasStoredServers() const;

    // Argument lists that arrive before delayed processing wait here; later ones are processed
    // at once.
    void addCommandLineArguments(YArray* arguments);
    // Plays a recording or imports and opens a connection file; before delayed processing it
    // waits like an argument.
    void openFile(const YString* path);
    // True while the main window must wait for the master password.
    bool isHoldingMainWindow();
    // A list of arguments that holds this word came from outside the program (the desktop's
    // start through the .desktop file, a later start's hand-over): its links ask before they
    // connect.
    static constexpr const char* kFromOutsideArgument = "--from-outside";
    // Where what is to be opened came from: typed by the user (the program's own command line and
    // windows), or a link or a connection file from outside; a link from outside that opens a
    // stored computer, with its saved password and settings, is a link all the same.
    enum : uint32_t { kOriginTyped = 0, kOriginOutsideLink = 1, kOriginOutsideFile = 2, kOriginOutsideStored = 3 };

    // True when a URL of the list opened a session; options and text that is no URL are skipped,
    // files (and recordings named that are not there) open as openFile opens them, without
    // counting (or, given the list, are added to it to be opened later).
    bool processArguments(YArray* arguments, YMutableArray* files = nullptr);
    // True when the URL opened a session; failures end in the "URL Error" alert. A URL from
    // outside connects only once the user answered the question naming the computer (a stored
    // entry's link only when it carries held-back settings).
    bool processURL(const YString* text, bool fromOutside = false);
    // The new stored entry of an ".rdp" or ".vncloc" file the user imports, or null.
    YSmartPtr<RFBServerSettings> importConnectionFile(const YString* path);
    void startRecordingPlayer(const YString* path);
    // The URL for log lines: without the user information's password and without the values
    // of password, access-code and token parameters.
    static YSmartPtr<YString> urlLogForm(const YString* url);
    YMutableArray* delayedArguments() const { return delayedArguments_; }
    bool delayedArgumentsProcessed() const { return delayedArgumentsProcessed_; }
    // For tests of the shared dispatcher: start-up as not yet finished.
    void setDelayedArgumentsProcessed(bool processed) { delayedArgumentsProcessed_ = processed; }

    // Event handlers of the server list.
    void historyUpdated(HVServerList* list, YArray* history);
    void tunnelListUpdated(HVServerList* list);
    void cloudStorageError(HVServerList* list, YString* error);
    // The keyring took none of an entry's passwords as it was saved: the user hears it.
    void credentialsNotSaved(HVServerList* list, HVCommonSettings* settings);
    // The settings file could not be written: the user hears why in the window where the change
    // was made, once in each window until a write succeeds.
    void settingsNotWritten(YNotification* notification);
    void settingsWrittenAgain(YNotification* notification);
    // Saves an entry the user asked to keep; a failure gets an alert saying what and why.
    void keepEntry(RFBServerSettings* entry);
    void cloudKeychainStateChanged(int32_t state);
    // The server list's cloud keychain changed its state.
    void cloudKeychainChanged(MKeychainCloud* keychain);

    // Opening sessions.
    void connectToServer(HVCommonSettings* settings, bool observe, bool curtain) override;
    void connectToServerWithUID(const YString* uid);
    void quickConnect(const YString* machineUID, bool isFileTransfer);
    void connectFileTransfer(HVCommonSettings* settings);
    void connectToScannedServer(HVCommonSettings* settings, uint32_t flags);
    void disconnect(HVCommonSettings* settings);
    // The settings editor opened for a waiting session: accepted, the session is established
    // again with its flags and its dialog comes forward; cancelled, it is dropped. Sessions no
    // longer open are left alone.
    void settingsEditorReady(HVConnection* connection);
    void settingsEditorCancelled(HVConnection* connection);
    // True when a session of the entry's UID is open and was brought forward.
    bool reactivateConnection(HVCommonSettings* settings);
    // Starts the session with the flags, unless its dialog first asks for a login the entry lacks.
    void establish(HVConnection* connection, uint32_t flags);
    // Whether observe mode applies to an entry (the server actions' answer over this list).
    bool supportsObserve(const HVCommonSettings* settings) const;

    // Settings factories: the entry kind of the connection type, over the server list's keychain.
    YSmartPtr<RFBServerSettings> createServerSettings(const YString* type, const YString* name,
                                                      const YString* address);
    YSmartPtr<RFBServerSettings> createCloudServerSettings(const YString* type, const YString* name,
                                                           const YString* machineUID);

    // A multi-viewer of the entries: a cloud computer shows its default subsetting (none: left
    // out), a found computer the stored entry it matches. Kept while its window is open.
    void openMultiViewer(YArray* entries);
    // Forgets a multi-viewer whose window closed; nothing while shutting down.
    void removeMultiViewerController(HVMultiViewerController* controller) override;

    // Open sessions, in opening order, and the open multi-viewer controllers.
    void addConnection(YObject* connection);
    // Ends one session: saves what the entry keeps when it reached a complete framebuffer, then
    // removes the record. The window state may be null.
    void dropConnection(HVConnection* connection, YDictionary* windowState);
    void dropConnection(YObject* connection);
    YMutableArray* connections() const { return connections_; }
    HVConnection* connectionAtIndex(uint64_t index) const;
    HVConnection* connectionForServerConnection(const HVServerConnection* serverConnection) const;
    HVConnection* connectionForSettings(const HVCommonSettings* settings) const;
    HVConnection* connectionForInitDialog(const HVInitDialogController* dialog) const;
    HVConnection* connectionForViewer(const HVViewerWithActions* viewer) const;
    HVConnection* connectionForServerUid(const YString* uid) const;
    int32_t connectionStateForServerUid(const YString* uid) const;
    bool hasConnectionFor(const YString* uid) const { return connectionStateForServerUid(uid) != 0; }
    // The recent-connections menu's items from the history, entries it names only: the live ones,
    // a separator item ("%%__SEPARATOR__%%"), then the others, each with "name", "serverUID" and
    // "isLive".
    YSmartPtr<YArray> recentConnectionsMenuItems() const;
    HVConnection* focusedConnection() const { return focused_; }
    // Unfocuses the focused record (if any), then stores and focuses the given one (if any).
    void setFocusedConnection(HVConnection* connection);

    // Keyboard routing of the application's events: presses go to the focused session,
    // releases of modifiers and Caps Lock to every session. Each returns at once without sessions.
    void sendXKeysym(uint16_t keysym, const YString* text, bool flag, bool pressed);
    bool handleMappedKey(uint16_t keysym);
    void capsLockStateChanged(bool down, bool active, bool willSendUp);
    void modifierStateChanged(const YString* name, bool pressed);
    bool isFocusedInputLocked() const;
    bool isModifierSuppressed(const YString* name) const;
    bool isFocusedMultiWindow() const;
    YSmartPtr<YString> focusedKeyboardProfile() const;

    // Session events.
    void connectionError(HVServerConnection* connection, YResult code) override;
    void connectionSequenceStarted(HVServerConnection* connection) override;
    void connectionInitialized(HVServerConnection* connection) override;
    void connectionFramebufferProgress(HVServerConnection* connection, int32_t percent) override;
    void connectionFramebufferFetched(HVServerConnection* connection) override;
    void connectionFileManagerReady(HVServerConnection* connection, YObject* window) override;
    void connectionFocused(HVServerConnection* connection) override;
    void connectionUnfocused(HVServerConnection* connection) override;
    void viewerWindowClosed(HVServerConnection* connection, YDictionary* windowState) override;
    void connectionFirstWindowLoaded(HVServerConnection* connection) override;
    void connectionLearnedServerIdentity(HVServerConnection* connection) override;

    // Requests while a session is set up, shown in its connection dialog.
    YResult requestSecurityType(HVServerConnection* connection, YArray* types) override;
    YResult requestSSHKeyPassphrase(HVServerConnection* connection) override;
    YResult requestSSHPassword(HVServerConnection* connection) override;
    YResult requestSSHHostKey(HVServerConnection* connection, HVConnectorSSH* connector,
                              YString* question) override;
    YResult requestAMTPassword(HVServerConnection* connection) override;
    YResult requestSessionSelect(HVServerConnection* connection, YString* consoleUser, bool wouldAsk,
                                 bool wouldLogin) override;
    YResult requestRDPAuth(HVServerConnection* connection, YString* userName, YString* password,
                           YString* domain) override;
    YResult requestRDPCertificateAcceptance(HVServerConnection* connection, YString* host,
                                            YObject* certificate, bool changed) override;
    YResult requestVNCServerApproval(HVServerConnection* connection, MHVRemoteConnectionRFB* session,
                                     YData* certificate) override;
    YResult requestVNCSecurityLowering(HVServerConnection* connection, MHVRemoteConnectionRFB* session,
                                       int32_t strongest, int32_t now) override;
    YResult requestRDPGatewayAuth(HVServerConnection* connection, YString* userName, YString* password,
                                  YString* domain) override;
    YResult requestHVPAuth(HVServerConnection* connection, YObject* offer) override;
    YResult requestHVPSessionSelect(HVServerConnection* connection, YArray* sessions) override;
    void showAuthError(HVServerConnection* connection, YResult code, YString* message) override;
    void sessionSelectFailed(HVServerConnection* connection) override;
    YResult msrdpDialogVisibilityChanged(HVServerConnection* connection, bool visible) override;

    // The connection dialogs' answers.
    void dialogClose(HVInitDialogController* dialog) override;
    void dialogCancel(HVInitDialogController* dialog) override;
    void dialogReconnect(HVInitDialogController* dialog) override;
    void dialogSecurityDataReady(HVInitDialogController* dialog, int32_t securityType, YString* userName,
                                 YString* password, bool store) override;
    void dialogSSHKeyPassphraseReady(HVInitDialogController* dialog, YString* passphrase,
                                     bool store) override;
    void dialogSSHPasswordReady(HVInitDialogController* dialog, YString* password, bool store) override;
    void dialogSessionSelectGuest(HVInitDialogController* dialog) override;
    void dialogSessionSelectVirtual(HVInitDialogController* dialog) override;
    void dialogSessionSelectRetry(HVInitDialogController* dialog) override;
    void dialogRDPAuthDataReady(HVInitDialogController* dialog, YString* userName, YString* password,
                                YString* domain, bool store) override;
    void dialogRDPCertificateAccepted(HVInitDialogController* dialog) override;
    void dialogRDPGatewayAuthDataReady(HVInitDialogController* dialog, YString* userName, YString* password,
                                       YString* domain, bool store) override;
    void dialogHVPAuthDataReady(HVInitDialogController* dialog, int32_t authType, YString* userName,
                                YString* password, bool store) override;
    void dialogHVPSessionSelected(HVInitDialogController* dialog, YString* sessionID) override;
    YMutableArray* multiViewerControllers() const { return multiViewers_; }

    HVServerList* serverList() const { return serverList_; }
    YString* applicationDataFolder() const { return dataFolder_; }
    int32_t syncMethod() const { return syncMethod_; }
    bool isTerminating() const { return terminating_; }

    // The keychain the proxy password and the server list's secrets are kept in; null: the shared
    // one. For tests; set before init.
    void setKeychain(YKeychain* keychain);

private:
    // The failure of a proxy or RD gateway the session went through, naming it; null when the
    // failure was not theirs.
    static YSmartPtr<YString> failedHopDescription(HVRemoteConnection* session, YResult code);
    // A record of a fresh server connection and dialog for a copy of the entry, appended.
    YSmartPtr<HVConnection> appendConnection(HVCommonSettings* settings, uint32_t flags);
    // An RDP entry without its user name or password: the dialog asks for them and the session
    // waits for the answer (true); else false.
    bool askRDPCredentialsFirst(HVConnection* connection);
    // Settings that do not validate (no address, no name, a bad port): the main window's settings
    // sheet is opened for the session, which waits for it (true); with no sheet to be had the
    // session is dropped (true as well). Valid settings: false.
    bool askSettingsFirst(HVConnection* connection);
    // The login the dialog gave for a session that waits for it, into its entry; the session
    // starts.
    void startWithRDPCredentials(HVConnection* connection, YString* userName, YString* password,
                                 YString* domain, bool store);
    void startSession(HVConnection* connection);
    void connectionStateChanged(const HVCommonSettings* settings);
    // The stored entry a found computer that is not stored itself matches, or null.
    YSmartPtr<HVCommonSettings> matchedStoredEntry(const HVCommonSettings* settings) const;
    void unfocusFocused();
    // A session that leaves the list stops being the focused one without being unfocused: it
    // has been deactivated already.
    void forgetFocus(const HVConnection* connection);
    // The focused session's server connection when keys may go to it (not an SSH entry).
    HVServerConnection* focusedKeyTarget() const;
    // Turns the keyboard lock off when the session is in the raw mode with all shortcuts.
    void unlockKeyboardFor(HVServerConnection* connection);
    YSmartPtr<HVViewerWithActions> createViewer(HVServerConnection* connection);
    // The entry leaves multi-window mode on and the session offers one local window per remote
    // window.
    static bool wantsMultiWindowViewer(HVServerConnection* connection);
    static void rebuildStatusMenu();
    bool openStoredURL(const YDictionary* parameters, bool fullscreen, bool fromOutside, YSmartPtr<YString>* error);
    // The one question before a link or a connection file connects: it names the computer (host,
    // port, user, protocol) and what the session would share. With held-back settings (listed,
    // secrets as "***") it is the "Allow these settings?" alert: 1 allow, 0 go on without, -1
    // open nothing; else, for what comes from outside, Connect (0) or Cancel (-1), with "Don't
    // ask again for this computer" (a file's: keep its entry in the list, then `keep` is set).
    // 0 at once for what the user typed without held-back settings, and for a link to a computer
    // the user said not to ask about again.
    int64_t confirmConnection(RFBServerSettings* settings, const YDictionary* heldBack, uint32_t origin,
                              bool* keep);
    static std::string heldBackList(const YDictionary* heldBack);
    // "\nname: value" for each held-back setting, in key order.
    static std::string describeHeldBack(const YDictionary* heldBack);
    // The entry of an ".rdp" or ".vncloc" file, not stored, and what it holds back; null when the
    // file is none or cannot be read.
    // The entry of a connection file, or null; `told` says whether the refusal was shown already.
    YSmartPtr<RFBServerSettings> readConnectionFile(const YString* path, YSmartPtr<YDictionary>* heldBack,
                                                    bool* told = nullptr);
    // Why a file handed to the program gives no entry, in words ("it is empty").
    static std::string connectionFileProblem(const YString* path);
    // The alert naming a file handed to the program that gives no entry, and what is wrong with it.
    void showUnreadableFile(const YString* path);
    void showURLError(const YString* message);
    // The thumbnail of a dropped session's last picture, taken while its viewer still draws;
    // null when the entry keeps none.
    YSmartPtr<YBitmap> thumbnailOnDrop(HVConnection* connection, RFBServerSettings* settings);
    // Keeps what a dropped session leaves (its thumbnail and window state) with its entry. Run
    // once the session has ended and its viewer is gone: encoding and writing the entry (and its
    // keychain items) are not the user's wait for the window to close.
    void saveOnDrop(RFBServerSettings* settings, YBitmap* thumbnail, YDictionary* windowState);
    void saveAfterDrop(RFBServerSettings* settings, YBitmap* thumbnail, YDictionary* windowState);
    // Runs the saves the drops left for the loop's next turn; also when the program ends before
    // that turn, so that none is lost.
    void savePendingDrops();
    // The certificates accepted in a session and the strongest security each server used, written
    // to the stored entry alone (a link's copy is never saved whole).
    void keepAcceptedCertificates(RFBServerSettings* settings);
    void keepSavedCredentials(HVConnection* record);

    void makeFolders();
    void readHistory();
    void readSyncMethod();
    YSmartPtr<YString> readServiceURL();
    void installProxy();
    void createServerList(const YString* serviceURL);
    YSmartPtr<YString> dataPath(const char* name) const;

    struct PendingDropSave {
        YSmartPtr<RFBServerSettings> settings;
        YSmartPtr<YBitmap> thumbnail;
        YSmartPtr<YDictionary> windowState;
    };
    std::vector<PendingDropSave> pendingDropSaves_;
    YSmartPtr<HVServerList> serverList_;
    YSmartPtr<YMutableArray> connections_;
    YSmartPtr<YMutableArray> multiViewers_;
    bool terminating_ = false;
    YSmartPtr<YMutableArray> delayedArguments_;
    bool delayedArgumentsProcessed_ = false;
    // The windows a failed settings write was told in (null: a panel), compared by identity only;
    // a later failure is told only in another window, or after a write succeeded again.
    std::vector<const HVUIWindow*> settingsFailureWindows_;

    YSmartPtr<YString> dataFolder_;
    YSmartPtr<YMutableArray> history_;
    int32_t syncMethod_ = 0;
    YSmartPtr<YKeychain> keychain_;
    HVConnection* focused_ = nullptr;
};
