#pragma once
// The View and Actions menus of a viewer's session, built afresh from its state: zoom, the
// connection information, the Apple displays and the RDP scale in View; the control and observe
// modes, the clipboard, the screen lock, the key sequences and the screenshot in Actions. Items
// carry the numbered application actions as tags and go to the main menu's controller, which the
// main menu names here when it is made (and which puts them into their own window's bar).
// Main thread only.

#include "Client/Desktop/Sources/Models/UI/HVMenu.h"

#include <functional>

class HVUIWindow;
class HVViewerWithActions;

class HVViewerMenus {
public:
    struct Menus {
        YSmartPtr<HVMenu> view;
        YSmartPtr<HVMenu> actions;
    };
    // Puts the two menus into the window's menu bar.
    using Installer = std::function<void(HVUIWindow* window, HVMenu* view, HVMenu* actions)>;

    static Menus build(HVViewerWithActions* viewer);
    // The target of the numbered items and what installs the menus; none until the main menu is made.
    static void setMainMenu(HVResponder* target, Installer installer);
    static void install(HVUIWindow* window, const Menus& menus);
};
