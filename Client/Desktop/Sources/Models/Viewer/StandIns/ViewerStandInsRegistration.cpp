#include "Client/Desktop/Sources/Models/Viewer/StandIns/HVRecordingInitDialogWindow.h"
#include "RizuDuvadudova/YClassFactory.h"

// Registers the recording connection-dialog window, behind any real one.
void halvaneRegisterViewerStandIns()
{
    HVRecordingInitDialogWindow::registerClass(YClassFactory::sharedFactory().get());
}
