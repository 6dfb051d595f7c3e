#pragma once
// The application's main menu: the File, Edit, View, Actions, Window, Account and Help menus with
// their numbered items, rendered into every window's menu bar (Quit in File, Preferences in Edit,
// About in Help, as Linux desktops place them). It localises the
// items, keeps the start-up set disabled until the main window is ready, follows the key window
// (the toolbar and title items of the Window menu), shows the cloud sign-in state, lists the
// recent connections, puts the View and Actions menus a window supplies into its own bar, and turns
// every numbered item into an application action. One shared instance; main thread only.

#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVResponder.h"

#include <cstdint>

class HVNetScannerInet;
class HVUIWindow;
class YNotification;

class HVCocoaMenuController : public HVResponder {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr const char* kMenuAction = "menuAction:";
    // Top-level items of the menu, by index.
    enum : int64_t { kFile = 0, kEdit, kView, kActions, kWindow, kAccount, kHelp };

    // The shared controller, made (with its menu installed as the application's) on first use.
    static YSmartPtr<HVCocoaMenuController> shared();
    HVCocoaMenuController();
    ~HVCocoaMenuController() override;
    void* cast(YClassName name) const override;

    HVMenu* menu() const { return m_menu; }
    // The submenu of a top-level item.
    HVMenu* submenu(int64_t index) const;

    void localizeThis();
    void updateAppMenuLocalization();
    void disableMenuItemsAtStartup() { setStartupItemsEnabled(false); }
    void enableMenuItemsAfterStartup() { setStartupItemsEnabled(true); }
    // The menu action when enabled, none (so shown disabled) when not.
    static void menuItemSetEnabled(HVMenuItem* item, bool enabled);
    void updateFullscreenMenuItemTitle(uint64_t styleMask);
    void updateControls();
    // Hides the feedback and social items whose page has no address.
    void updateWebPageItems();
    void updateWindowControls(HVUIWindow* window);
    // The Edit menu's items of the computer list, enabled exactly when they can act: Edit Computer
    // and Rename Computer for one selected stored computer, Rename Group for a group of one's own.
    void updateListItems(bool canEditComputer, bool canRenameComputer, bool canRenameGroup);
    // A window's View and Actions menus go to its own menu bar; without a window to the main
    // menu, which the windows without their own show.
    void setViewMenu(HVMenu* menu, HVUIWindow* window = nullptr);
    void setActionsMenu(HVMenu* menu, HVUIWindow* window = nullptr);
    void updateCloudMenu(HVNetScannerInet* scanner);
    // The Account menu for a cloud state code.
    void updateCloudMenuForState(int32_t state);
    YSmartPtr<HVMenu> recentConnectionsMenu();
    void reloadRecentConnections();
    YSmartPtr<HVMenu> newConnectionMenu();

    // The items' actions.
    void menuAction(HVMenuItem* sender);
    void displaySelectorAction(HVMenuItem* sender);
    void showServerListAction();
    void connectToServer(HVMenuItem* sender);
    void newConnectionMenuItemAction(HVMenuItem* sender);
    bool performAction(std::string_view selector, YObject* sender) override;
    bool validateAction(std::string_view selector, bool* enabled) const override;

private:
    void buildMenu();
    void setStartupItemsEnabled(bool enabled);
    void windowDidBecomeKey(YNotification* notification);
    HVMenuItem* item(int64_t menu, int64_t tag) const;

    YSmartPtr<HVMenu> m_menu;
};
