#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVActionsController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVCocoaMenuBridge.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowSettingsShell.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVTrayMenuController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVTrayMenuIconHook.h"
#include "RizuDuvadudova/YClassFactory.h"

void halvaneRegisterMainWindow()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    HVMainWindowController::registerClass(factory.get());
    HVActionsController::registerClass(factory.get());
    HVTrayMenuController::registerClass(factory.get());
    HVTrayMenuIconHook::registerClass(factory.get());
    HVMainWindowSettingsShell::registerClass(factory.get());
    HVCocoaMenuBridge::registerClass(factory.get());
    // The dispatcher cannot see the status-bar menu; it rebuilds it through this hook.
    HVDispatcher::setStatusMenuRebuilder([] {
        if (YSmartPtr<HVTrayMenuController> tray = HVTrayMenuController::instance()) tray->rebuildMenu();
    });
}
