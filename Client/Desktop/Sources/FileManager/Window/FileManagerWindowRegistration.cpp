#include "Client/Desktop/Sources/FileManager/MHVFXWindowController.h"
#include "Client/Desktop/Sources/FileManager/Window/HVFXWindowController.h"
#include "RizuDuvadudova/YClassFactory.h"

void halvaneRegisterFileManagerWindow()
{
    YClassFactory::sharedFactory()->registerImplementation(HVFXWindowController::kClassName,
                                                           MHVFXWindowController::kClassName,
                                                           &HVFXWindowController::create, 0);
}
