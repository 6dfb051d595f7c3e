#include "Client/Desktop/Sources/Shell/FileManager/HVFXController.h"

// The session's file manager; its tasks are made by the controller, not the class factory.
void halvaneRegisterFileManager()
{
    HVFXController::registerClass();
}
