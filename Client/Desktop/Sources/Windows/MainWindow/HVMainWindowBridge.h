#pragma once
// The one object through which the main-window logic reaches the window: it owns the window
// controller (which builds the window at once, without showing it) and hands each request on.
// Null arguments and missing window parts end an operation quietly. Main thread only.

#include "Client/Desktop/Sources/Windows/Chat/HVChatWindowControllerDelegate.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class HVChatWindowController;
class HVDispatcher;
class HVMainWindowControllerCocoa;
class HVNetScanner;
class HVNetScannerInet;
class HVNetScannerView;
class HVServerListView;
class HVUIWindow;
class YAppSettings;

class HVMainWindowBridge : public YObject, public HVChatWindowControllerDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    // The window shows the server list view's computers and works for the dispatcher given (null:
    // the shared one of the moment), which its view controllers are handed too, as they are the
    // settings store given (null: the shared one) their layout is read from and saved to.
    explicit HVMainWindowBridge(HVServerListView* serverListView, HVDispatcher* dispatcher = nullptr,
                                YAppSettings* settings = nullptr);
    ~HVMainWindowBridge() override;
    void* cast(YClassName name) const override;

    HVMainWindowControllerCocoa* windowController() const { return m_windowController; }
    // The chat window's controller, made by createChatWindow (null before).
    HVChatWindowController* chatWindowController() const { return m_chatWindowController.get(); }

    void updateAppSettings();
    void activate();
    void createChatWindow();
    // A link clicked in a chat message opens in the browser or mail program.
    void chatWindowOpenLink(const std::string& url) override;
    // The unread label goes to the tray icon's tool tip.
    void chatWindowDidChangeUnreadMessages(bool hasUnread) override;
    void storeSettings();
    YSmartPtr<HVNetScanner> currentScanner() const;
    void searchServers();
    // Asks for a group name as a sheet: renames the scanner, or (null) makes a new group.
    void showGroupNameDialog(HVNetScanner* scanner, const YString* proposedName, const YArray* unallowedNames);
    void connectionStateChanged(const YString* serverUid);
    void renameScanner();
    void refreshScanner();
    void logoutScanner();
    void renameServer();
    void showChat();
    void showFirstUnreadChat();
    void showChatForMachineUID(const YString* machineUid);
    void hubAction(const YString* machineUid, const YString* action);
    YSmartPtr<YArray> selectedServersSettings() const;
    YSmartPtr<YArray> selectedServerUIDs() const;
    void selectServer(const YString* serverUid);
    void selectServers(const YArray* serverUids);
    void selectScanner(HVNetScanner* scanner);
    void storedScannerListChanged();
    void scannerViewUpdated(HVNetScannerView* scannerView);
    void cloudScannerUpdated(HVNetScannerInet* cloudScanner);
    void reloadRecentConnections();
    HVUIWindow* window() const;
    // "dark" or "light", after the desktop's appearance.
    static YSmartPtr<YString> themeName();
    void showCloudPane(const YString* pageURL);

private:
    YSmartPtr<HVDispatcher> dispatcher() const;

    YSmartPtr<HVDispatcher> m_dispatcher;
    YSmartPtr<HVMainWindowControllerCocoa> m_windowController;
    YSmartPtr<HVChatWindowController> m_chatWindowController;
};
