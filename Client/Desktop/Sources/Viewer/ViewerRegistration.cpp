/*
 * Registers the recording connection dialog window with the shared class factory.
 */
#include "Client/Desktop/Sources/Viewer/StandIns/HVRecordingInitDialogWindow.h"
#include "RizuDuvadudova/YClassFactory.h"

void halvaneRegisterViewer()
{
    HVRecordingInitDialogWindow::registerClass(YClassFactory::sharedFactory().get());
}
