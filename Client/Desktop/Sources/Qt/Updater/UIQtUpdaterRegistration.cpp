/*
 * Wraps the Qt dialog controller's registration in a free function, so a caller can run it without
 * including the class.
 */
#include "Client/Desktop/Sources/Qt/Updater/HVQtUpdaterDialogController.h"

void halvaneRegisterUIQtUpdater()
{
    HVQtUpdaterDialogController::registerClass();
}
