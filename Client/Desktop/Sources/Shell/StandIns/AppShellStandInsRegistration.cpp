#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/HVServerConnection.h"
#include "Client/Desktop/Sources/Shell/StandIns/HVStandInMainWindow.h"
#include "Client/Desktop/Sources/Shell/StandIns/HVStandInViewer.h"
#include "RizuDuvadudova/YClassFactory.h"

// Registers the stand-in main window (below the real one's priority) and makes the stand-in viewer
// the one a session gets while no toolkit viewer is installed.
void halvaneRegisterAppShellStandIns()
{
    HVStandInMainWindow::registerClass(YClassFactory::sharedFactory().get());
    HVDispatcher::setFallbackViewerCreator(
        [](HVServerConnection* connection, bool) -> YSmartPtr<HVViewerWithActions> { return YMake<HVStandInViewer>(connection); });
}
