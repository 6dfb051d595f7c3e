#include "Client/Desktop/Sources/Shell/FileManager/HVFileTransferSupervisor.h"
#include "Client/Desktop/Sources/Shell/FileManager/MHVFXWindowController.h"
#include "Client/Desktop/Sources/Windows/FileManager/HVCocoaFileTransferSupervisor.h"
#include "Client/Desktop/Sources/Windows/FileManager/HVFXWindowController.h"
#include "RizuDuvadudova/YClassFactory.h"

void halvaneRegisterFileManagerWindow()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    factory->registerImplementation(HVFXWindowController::kClassName, MHVFXWindowController::kClassName,
                                    &HVFXWindowController::create, 0);
    factory->registerImplementation(HVCocoaFileTransferSupervisor::kClassName, HVFileTransferSupervisor::kClassName,
                                    &HVCocoaFileTransferSupervisor::create, 1);
}
