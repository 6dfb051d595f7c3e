/*
 * Tells the shared class factory which concrete classes stand behind two abstract names, the file
 * manager's window controller and the file transfer supervisor. Each entry pairs the
 * implementation's name with the name it implements and the function that creates it.
 */
#include "Client/Desktop/Sources/FileManager/HVFileTransferSupervisor.h"
#include "Client/Desktop/Sources/FileManager/MHVFXWindowController.h"
#include "Client/Desktop/Sources/FileManager/Window/HVCocoaFileTransferSupervisor.h"
#include "Client/Desktop/Sources/FileManager/Window/HVFXWindowController.h"
#include "RizuDuvadudova/YClassFactory.h"

void halvaneRegisterFileManagerWindow()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    factory->registerImplementation(HVFXWindowController::kClassName, MHVFXWindowController::kClassName,
                                    &HVFXWindowController::create, 0);
    factory->registerImplementation(HVCocoaFileTransferSupervisor::kClassName, HVFileTransferSupervisor::kClassName,
                                    &HVCocoaFileTransferSupervisor::create, 1);
}
