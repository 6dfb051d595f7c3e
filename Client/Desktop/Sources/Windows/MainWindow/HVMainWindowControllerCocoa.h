#pragma once
// The main window's controller: builds the window in code (size raised to 800 by 250 at least,
// centred, the frame saved under "hv.window.autosave" winning), holds the search field, routes
// the bridge's requests to the window and its server list, and restores the last selection on
// the first activation. Main thread only.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVScreenGeometry.h"
#include "Client/Desktop/Sources/Models/UI/HVSegmentedControl.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVToolbar.h"
#include "Client/Desktop/Sources/Models/UI/HVWindowDelegate.h"
#include "Engine/ServerList/HVServerListView.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class HVDispatcher;
class HVMainWindow;
class HVMainWindowFieldEditor;
class HVNetScanner;
class HVNetScannerInet;
class HVNetScannerView;
class HVServerListViewController;
class YAppSettings;

class HVMainWindowControllerCocoa : public YObject,
                                    public HVWindowDelegate,
                                    public HVTextFieldDelegate,
                                    public HVToolbarDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    // The window's view controllers work for the dispatcher given (null: the shared one of the
    // moment, which each looks up when it needs it); the window and they read their layout from
    // the settings store given and save it there (null: the shared one of the moment).
    explicit HVMainWindowControllerCocoa(HVServerListView* serverListView, HVDispatcher* dispatcher = nullptr,
                                         YAppSettings* settings = nullptr);
    ~HVMainWindowControllerCocoa() override;
    void* cast(YClassName name) const override;

    // Builds the window on first use.
    HVMainWindow* window();
    HVMainWindow* mainWindow() const { return m_mainWindow; }
    void detachWindow();
    HVTextField* searchField() const { return m_toolbarSearchField; }
    HVServerListView* serverListView() const { return m_serverListView; }
    // The dispatcher handed in, for the window's view controllers (null: none).
    HVDispatcher* dispatcher() const { return m_dispatcher; }
    // The settings store handed in, for the window and its view controllers (null: none).
    YAppSettings* settings() const { return m_settings; }
    HVServerListViewController* serverListController() const;

    void activate();
    void storeSettings();
    // The view selector shows "mac.serverListMode"; the window applies the rest.
    void updateAppSettings(bool isInitial);
    YSmartPtr<HVNetScanner> currentScanner() const;
    void connectionStateChanged(const YString* serverUid);
    void searchServersAction();
    // The sidebar starts editing the name of its selected group.
    void renameScannerAction();
    void renameServerAction();
    void refreshScannerAction();
    void logoutScannerAction();
    void hubAction(const YString* action, const YString* machineUid);
    void selectScanner(HVNetScanner* scanner);
    void serverListDidUpdateScannerView(HVNetScannerView* scannerView);
    void serverListDidUpdateStoredScannerList();
    void serverListDidUpdateCloudScanner(HVNetScannerInet* cloudScanner);
    // The view selector's segment, or a View menu item's tag: the mode it chose.
    void serverListViewChanged(int64_t segment);
    HVSegmentedControl* viewModeControl() const { return m_toolbarViewModeControl; }

    void windowWillClose(HVUIWindow* window) override;
    void windowDidResize(HVUIWindow* window) override;
    void windowDidMove(HVUIWindow* window) override;
    void windowDidResignKey(HVUIWindow* window) override;
    // The one field editor of the window's fields, made on first use.
    HVFieldEditor* fieldEditorForField(HVUIWindow* window, HVTextField* field) override;
    HVMainWindowFieldEditor* fieldEditor() const { return m_fieldEditor; }
    void controlTextDidChange(HVTextField* field) override;
    bool controlTextViewDoCommandBySelector(HVTextField* field, std::string_view selector) override;

    // The toolbar above the list: the sidebar and new-connection buttons, then the view selector
    // and the search field.
    HVToolbar* toolbar() const { return m_toolbar; }
    std::vector<std::string> toolbarAllowedItemIdentifiers(HVToolbar* toolbar) override;
    std::vector<std::string> toolbarDefaultItemIdentifiers(HVToolbar* toolbar) override;
    YSmartPtr<HVToolbarItem> toolbarItemForItemIdentifier(HVToolbar* toolbar, const std::string& identifier,
                                                          bool willBeInsertedIntoToolbar) override;
    // The sidebar button: shows or hides the sidebar through its setting.
    void toggleSidebarAction();
    // The new-connection button: the new-connection menu just below it.
    void newConnectionAction();

    // The frame saved in the store under the autosave name, if any.
    static bool savedFrame(YRect* frame, YAppSettings* settings);
    // A saved frame as the window opens with it: whole within the visible area of the screen
    // that holds most of it (the main screen's when it meets none), smaller if need be, with room
    // for what stands above the frame (the window's bars and title bar).
    static YRect restoredFrame(YRect saved, const HVScreenGeometry& screens, double above);

private:
    void restoreFrame(YRect saved);
    // The store handed in, else the shared one of the moment.
    YSmartPtr<YAppSettings> store() const;
    void loadWindow();
    void buildToolbar();
    void saveFrame();

    YSmartPtr<HVServerListView> m_serverListView;
    YSmartPtr<HVDispatcher> m_dispatcher;
    YSmartPtr<YAppSettings> m_settings;
    YSmartPtr<HVMainWindow> m_mainWindow;
    YSmartPtr<HVMainWindowFieldEditor> m_fieldEditor;
    bool m_savingFrame = false;
    YSmartPtr<HVTextField> m_toolbarSearchField;
    YSmartPtr<HVButton> m_toolbarSidebarButton;
    YSmartPtr<HVButton> m_toolbarNewConnectionButton;
    YSmartPtr<HVSegmentedControl> m_toolbarViewModeControl;
    YSmartPtr<HVToolbar> m_toolbar;
    bool m_shouldSelectInitialScanner = true;
};
