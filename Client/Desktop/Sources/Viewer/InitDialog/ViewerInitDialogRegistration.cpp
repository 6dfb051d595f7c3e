// The connection dialog's window, ahead of the recording stand-in.

#include "Client/Desktop/Sources/Viewer/InitDialog/HVRolesInitDialogWindowController.h"
#include "RizuDuvadudova/YClassFactory.h"

void halvaneRegisterViewerInitDialog()
{
    HVRolesInitDialogWindowController::registerClass(YClassFactory::sharedFactory().get());
}
