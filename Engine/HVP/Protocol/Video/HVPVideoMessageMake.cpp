/*
 * Turns the type number of a coded video message into an empty object of the matching class. The
 * number chooses the class and nothing else: the caller then passes its decoder to the new
 * object's decodeWithDecoder, which fills the members. Calls share no state, and the returned
 * smart pointer holds a new object each time. A message class that is to be received needs a case
 * here, or its type ends in the default.
 */
#include "Engine/HVP/Protocol/Video/HVPVideoMessageMake.h"

#include "Engine/HVP/Protocol/Video/HVPVideoLockScreen.h"
#include "Engine/HVP/Protocol/Video/HVPVideoLockScreenStatus.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageBeep.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageClientHello.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageClientInfo.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageCursorLocation.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageCursorVisibility.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageDisplayInfo.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageError.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageFrameAck.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageFrameData.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageFrameMarker.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageMediaType.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageNewCursorImage.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageServerInfo.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageSetDisplayMode.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageStartVideo.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageUseCachedCursor.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageWindowList.h"
#include "Engine/HVP/Protocol/Video/HVPVideoSetScreenSize.h"
#include "Engine/HVP/Protocol/Video/HVPVideoStateChange.h"

YSmartPtr<HVPVideoMessage> HVPVideoMessageMake(uint8_t type)
{
    switch (type) {
    // The classes are made without arguments, so a field that the bytes lack keeps the default of
    // its member: a StartVideo without field 4 has quality -1, a NewCursorImage without field 4
    // has slot -1.
    case kHVPVideoClientHello: return YMake<HVPVideoMessageClientHello>();
    case kHVPVideoServerInfo: return YMake<HVPVideoMessageServerInfo>();
    case kHVPVideoClientInfo: return YMake<HVPVideoMessageClientInfo>();
    case kHVPVideoDisplayInfo: return YMake<HVPVideoMessageDisplayInfo>();
    case kHVPVideoStartVideo: return YMake<HVPVideoMessageStartVideo>();
    case kHVPVideoMediaType: return YMake<HVPVideoMessageMediaType>();
    case kHVPVideoFrameData: return YMake<HVPVideoMessageFrameData>();
    case kHVPVideoFrameAck: return YMake<HVPVideoMessageFrameAck>();
    case kHVPVideoError: return YMake<HVPVideoMessageError>();
    case kHVPVideoWindowList: return YMake<HVPVideoMessageWindowList>();
    case kHVPVideoLockScreen: return YMake<HVPVideoLockScreen>();
    case kHVPVideoLockScreenStatus: return YMake<HVPVideoLockScreenStatus>();
    case kHVPVideoFrameMarker: return YMake<HVPVideoMessageFrameMarker>();
    case kHVPVideoCursorLocation: return YMake<HVPVideoMessageCursorLocation>();
    case kHVPVideoNewCursorImage: return YMake<HVPVideoMessageNewCursorImage>();
    case kHVPVideoUseCachedCursor: return YMake<HVPVideoMessageUseCachedCursor>();
    case kHVPVideoCursorVisibility: return YMake<HVPVideoMessageCursorVisibility>();
    case kHVPVideoBeep: return YMake<HVPVideoMessageBeep>();
    case kHVPVideoStateChange: return YMake<HVPVideoStateChange>();
    case kHVPVideoSetScreenSize: return YMake<HVPVideoSetScreenSize>();
    case kHVPVideoSetDisplayMode: return YMake<HVPVideoMessageSetDisplayMode>();
    // Null is the sole sign of an unknown type, as no result code comes with it. A caller that has
    // just read the type successfully still holds a good result, so it must test the pointer
    // before decoding.
    default: return nullptr;
    }
}
