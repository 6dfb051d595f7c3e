/*
 * Registers the main window's classes with the shared class factory, each through its own
 * registerClass, and gives the dispatcher a function that rebuilds the tray menu.
 */
#include "Client/Desktop/Sources/App/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/MainWindow/HVActionsController.h"
#include "Client/Desktop/Sources/MainWindow/HVCocoaMenuBridge.h"
#include "Client/Desktop/Sources/MainWindow/HVMainWindowController.h"
#include "Client/Desktop/Sources/MainWindow/HVMainWindowSettingsShell.h"
#include "Client/Desktop/Sources/MainWindow/HVTrayMenuController.h"
#include "Client/Desktop/Sources/MainWindow/HVTrayMenuIconHook.h"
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
        // The tray controller is looked up at each call and not captured, so the hook can be set
        // before one exists; without one, nothing happens. The smart pointer holds it during the
        // rebuild.
        if (YSmartPtr<HVTrayMenuController> tray = HVTrayMenuController::instance()) tray->rebuildMenu();
    });
}
