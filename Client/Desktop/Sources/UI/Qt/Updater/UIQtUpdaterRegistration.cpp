/*
 * Registers the Qt updater dialog controller through its own registerClass.
 */
#include "Client/Desktop/Sources/UI/Qt/Updater/HVQtUpdaterDialogController.h"

void halvaneRegisterUIQtUpdater()
{
    HVQtUpdaterDialogController::registerClass();
}
