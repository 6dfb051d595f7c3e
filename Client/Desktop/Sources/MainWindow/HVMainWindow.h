#pragma once
// The main window: a split view with the sidebar's place on the left and the server list on the
// right, the View menu it builds from the settings, and the saving of its layout and of the last
// selection in the application settings. Main thread only.

#include "Client/Desktop/Sources/Controls/HVSplitView.h"
#include "Client/Desktop/Sources/MainWindow/HVServerListViewController.h"
#include "Client/Desktop/Sources/UI/HVMenu.h"
#include "Client/Desktop/Sources/UI/HVUIWindow.h"
#include "RizuDuvadudova/YString.h"

class HVMainWindowControllerCocoa;

class HVMainWindow : public HVUIWindow, public HVServerListViewControllerDelegate, public HVSplitViewDelegate {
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
    int32_t serverListSortType() const { return m_serverListSortType; }
    int32_t serverListViewMode() const { return m_serverListViewMode; }

    void updateAppSettings(bool isInitial);
    void storeSettings();
    void updateControlStates();
    // The View menu as last built, and the actions menu handed on with it.
    HVMenu* viewMenu() const { return m_viewMenu; }
    HVMenu* actionsMenu() const { return m_actionsMenu; }
    void selectInitialScanner();
    void sidebarDidSelectItem(const YString* itemUid);
    void showCloudPane(const YString*) {}

    HVServerListView* serverListView() override;
    void serverListDidChangeSelection(HVServerListViewController* sender, YArray* serverUids) override;
    void splitViewLeftViewVisibilityChanged(HVSplitView* splitView) override;
    // The window's own actions: the new-connection menu's items.
    bool performAction(std::string_view selector, YObject* sender) override;
    bool validateAction(std::string_view selector, bool* enabled) const override;

private:
    void updateViewMenu();
    void updateActionsMenu();

    HVMainWindowControllerCocoa* m_controller = nullptr;
    YSmartPtr<HVSplitView> m_splitView;
    YSmartPtr<HVView> m_sidebarView;
    YSmartPtr<HVServerListViewController> m_serverListController;
    int32_t m_serverListSortType = -1;
    int32_t m_serverListViewMode = 0;
    bool m_skipFirstSelectionChange = true;
    bool m_isDying = false;
    YSmartPtr<HVMenu> m_viewMenu;
    YSmartPtr<HVMenu> m_actionsMenu;
};
