#include "Client/Desktop/Sources/Windows/MainWindow/HVNewConnectionMenu.h"

#include "Client/Desktop/Sources/Windows/MainWindow/HVActionsController.h"

#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowController.h"
#include "RizuDuvadudova/YLocalizedString.h"

YSmartPtr<HVMenu> HVNewConnectionMenu::newConnectionMenu()
{
    const char* comment = "[Mac] Toolbar / Context Menu - new connection menuitem";
    YSmartPtr<HVMenu> menu = YMake<HVMenu>(YLocalizedString("New Connection", comment).get());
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
    if (!item || !controller || item->tag() < 0 || item->tag() > 2) return false;
    // The numbered new-VNC, new-RDP and new-HVP actions, as the File menu's items.
    YSmartPtr<HVActionsController> actions = HVActionsController::instance();
    if (!actions) return false;
    actions->performMenuAction(int32_t(251 + item->tag()));
    return true;
}
