#include "Client/Desktop/Sources/MainWindow/HVActionsController.h"
#include "Client/Desktop/Sources/MainWindow/HVCocoaMenuBridge.h"
#include "Client/Desktop/Sources/MainWindow/HVMainWindowController.h"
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
    HVCocoaMenuBridge::registerClass(factory.get());
}
