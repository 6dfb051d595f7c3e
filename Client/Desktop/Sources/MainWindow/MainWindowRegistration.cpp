#include "Client/Desktop/Sources/MainWindow/HVActionsController.h"
#include "Client/Desktop/Sources/MainWindow/HVMainWindowController.h"
#include "RizuDuvadudova/YClassFactory.h"

void halvaneRegisterMainWindow()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    HVMainWindowController::registerClass(factory.get());
    HVActionsController::registerClass(factory.get());
}
