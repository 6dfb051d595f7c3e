#pragma once
// What the rest of the program tells the status-area menu: show or hide its icon, rebuild its
// menu. One shared instance from the class factory ("HVTrayMenuController"), which shows the icon
// at once when "isShowingIconInMenubar" is on. Main thread only.

#include "Client/Desktop/Sources/Windows/MainWindow/HVMenubarItemController.h"
#include "RizuDuvadudova/YObject.h"

class YClassFactory;

class HVTrayMenuController : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass(YClassFactory* factory);
    static YSmartPtr<HVTrayMenuController> instance();
    HVTrayMenuController();
    void* cast(YClassName name) const override;

    void setShowIconInMenubar(bool show);
    void rebuildMenu();
    HVMenubarItemController* itemController() const { return m_itemController; }

private:
    static YObject* create();
    YSmartPtr<HVMenubarItemController> m_itemController;
};
