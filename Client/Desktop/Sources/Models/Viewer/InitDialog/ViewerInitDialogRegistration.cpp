// The connection dialog's window, ahead of the recording stand-in.

#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRolesInitDialogWindowController.h"
#include "RizuDuvadudova/YClassFactory.h"

void halvaneRegisterViewerInitDialog()
{
    HVRolesInitDialogWindowController::registerClass(YClassFactory::sharedFactory().get());
}
