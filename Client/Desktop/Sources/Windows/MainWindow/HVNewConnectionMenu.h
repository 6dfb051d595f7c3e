#pragma once
// The menu that makes a new computer entry of a chosen kind: "VNC", "RDP" and "VESK" (tags 0, 1
// and 2), each sending "newConnectionMenuItemAction:" along the responder chain, where the main
// window takes it. The server list's context menu shows it under "New Connection".

#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "RizuDuvadudova/YSmartPtr.h"

class HVMainWindowController;

class HVNewConnectionMenu {
public:
    static constexpr const char* kAction = "newConnectionMenuItemAction:";

    static YSmartPtr<HVMenu> newConnectionMenu();
    // Makes the new entry of the item's kind; false for a sender that is no item of this menu.
    static bool performItemAction(HVMainWindowController* controller, YObject* sender);
};
