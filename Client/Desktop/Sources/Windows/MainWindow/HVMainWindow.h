#pragma once
// The main window: a split view with the sidebar's place on the left and the server list on the
// right, the View menu it builds from the settings, and the saving of its layout and of the last
// selection in the application settings. Main thread only.

#include "Client/Desktop/Sources/Models/Controls/HVSplitView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVSidebarViewController.h"
#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "RizuDuvadudova/YString.h"

class HVCloudViewController;
class YAppSettings;
class HVMainWindowControllerCocoa;
class HVQCViewController;

class HVMainWindow : public HVUIWindow,
                     public HVSidebarControllerDelegate,
                     public HVServerListViewControllerDelegate,
                     public HVSplitViewDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    HVMainWindow(YRect frame, HVMainWindowControllerCocoa* controller);
    ~HVMainWindow() override;
    void* cast(YClassName name) const override;

    void initialize();
    void cleanup();
    bool isDying() const { return m_isDying; }
    HVSplitView* splitView() const { return m_splitView; }
    HVServerListViewController* serverListController() const { return m_serverListController; }
    HVSidebarViewController* sidebarController() const { return m_sidebarController; }
    int32_t serverListSortType() const { return m_serverListSortType; }
    int32_t serverListViewMode() const { return m_serverListViewMode; }

    void updateAppSettings(bool isInitial);
    void storeSettings();
    void updateControlStates();
    // The View menu as last built, and the actions menu handed on with it.
    HVMenu* viewMenu() const { return m_viewMenu; }
    HVMenu* actionsMenu() const { return m_actionsMenu; }
    void selectInitialScanner();
    void sidebarDidSelectItem(const YString* itemUid) override;
    // The cloud pane with the page (opened in the browser), or its bad-page status for none; the
    // sidebar shows its cloud item chosen.
    void showCloudPane(const YString* pageURL);
    // The cloud pane after the cloud state: the start page, the sign-in, the spinner or the
    // state's text. A code the pane already follows changes nothing, so that a machine list that
    // comes again does not open the page again; nothing while another pane is shown (the pages
    // open in the browser, which must not pop up unasked).
    void updateCloudPane(int32_t cloudState);
    HVCloudViewController* cloudViewController() const { return m_cloudViewController; }
    HVQCViewController* qcViewController() const { return m_qcViewController; }

    HVServerListView* serverListView() override;
    void serverListDidChangeSelection(HVServerListViewController* sender, YArray* serverUids) override;
    void splitViewLeftViewVisibilityChanged(HVSplitView* splitView) override;
    // The window's own actions: the new-connection menu's items, and the actions and context
    // menus' items, each of which runs the selection's action it names.
    bool performAction(std::string_view selector, YObject* sender) override;
    bool validateAction(std::string_view selector, bool* enabled) const override;

private:
    // The store the window's controller was handed, else the shared one of the moment.
    YSmartPtr<YAppSettings> store() const;
    void updateViewMenu();
    HVCloudViewController* cloudPane();
    void applyCloudState(int32_t cloudState);
    void updateActionsMenu();
    void updateEditMenuItems();

    HVMainWindowControllerCocoa* m_controller = nullptr;
    YSmartPtr<HVSplitView> m_splitView;
    YSmartPtr<HVSidebarViewController> m_sidebarController;
    YSmartPtr<HVServerListViewController> m_serverListController;
    int32_t m_serverListSortType = -1;
    int32_t m_serverListViewMode = 0;
    bool m_skipFirstSelectionChange = true;
    bool m_isDying = false;
    YSmartPtr<HVMenu> m_viewMenu;
    YSmartPtr<HVMenu> m_actionsMenu;
    // The computers the list last reported chosen.
    YSmartPtr<YArray> m_selectedUIDs;
    YSmartPtr<HVCloudViewController> m_cloudViewController;
    YSmartPtr<HVQCViewController> m_qcViewController;
    // The cloud state the pane follows; -1 for none yet.
    int32_t m_cloudPaneState = -1;
    // Set while a page shown in the cloud pane has the sidebar choose its cloud item: the pane
    // keeps that page instead of acting on the cloud state.
    bool m_showingCloudPage = false;
};
