#include "Client/Desktop/Sources/Shell/HVServerConnectionInterfaces.h"

#include "Engine/HVP/MHVRemoteConnectionHVP.h"
#include "Engine/RFB/Session/MHVAppleGestures.h"
#include "Engine/RFB/Session/MHVAppleRFBFeatures.h"
#include "Engine/RFB/Session/MHVRemoteConnectionRFB.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/RemoteConnection/MHVClipboardOperations.h"
#include "Engine/RemoteConnection/MHVDesktopSize.h"
#include "Engine/RemoteConnection/MHVRemoteConnectionMSRDP.h"
#include "Engine/RemoteConnection/MHVRemoteConnectionRDP.h"

void HVServerConnectionInterfaces::take(HVRemoteConnection* session)
{
    appleGestures_ = YCastPtr<MHVAppleGestures>(session);
    appleRFBFeatures_ = YCastPtr<MHVAppleRFBFeatures>(session);
    rfbConnection_ = YCastPtr<MHVRemoteConnectionRFB>(session);
    rdpConnection_ = YCastPtr<MHVRemoteConnectionRDP>(session);
    msrdpConnection_ = YCastPtr<MHVRemoteConnectionMSRDP>(session);
    desktopSize_ = YCastPtr<MHVDesktopSize>(session);
    clipboardOperations_ = YCastPtr<MHVClipboardOperations>(session);
    hvpConnection_ = YCastPtr<MHVRemoteConnectionHVP>(session);
}

void HVServerConnectionInterfaces::release()
{
    appleGestures_ = nullptr;
    appleRFBFeatures_ = nullptr;
    rfbConnection_ = nullptr;
    rdpConnection_ = nullptr;
    msrdpConnection_ = nullptr;
    hvpConnection_ = nullptr;
    desktopSize_ = nullptr;
    clipboardOperations_ = nullptr;
}
