/*
 * Builds the new-connection menu and carries out its items. The two halves meet only in the item's
 * tag, which is the title's index in the list.
 */
#include "Client/Desktop/Sources/MainWindow/HVNewConnectionMenu.h"

#include "Client/Desktop/Sources/MainWindow/HVMainWindowController.h"
#include "RizuDuvadudova/YLocalizedString.h"

YSmartPtr<HVMenu> HVNewConnectionMenu::newConnectionMenu()
{
    const char* comment = "[Mac] Toolbar / Context Menu - new connection menuitem";
    YSmartPtr<HVMenu> menu = YMake<HVMenu>(YLocalizedString("New Connection", comment).get());
    // The order must match the cases in performItemAction: "VESK" has tag 2 and so leads to
    // newHVPServer().
    const char* titles[] = {"VNC", "RDP", "VESK"};
    for (int64_t tag = 0; tag < 3; ++tag) {
        YSmartPtr<HVMenuItem> item = YMake<HVMenuItem>(YLocalizedString(titles[tag], comment).get(), kAction, "");
        item->setTag(tag);
        menu->addItem(item);
    }
    return menu;
}

bool HVNewConnectionMenu::performItemAction(HVMainWindowController* controller, YObject* sender)
{
    const HVMenuItem* item = YCastPtr<HVMenuItem>(sender);
    // False tells the caller that nothing was done, as for an unknown tag.
    if (!item || !controller) return false;
    switch (item->tag()) {
    case 0: controller->newVNCServer(); return true;
    case 1: controller->newRDPServer(); return true;
    case 2: controller->newHVPServer(); return true;
    default: return false;
    }
}
