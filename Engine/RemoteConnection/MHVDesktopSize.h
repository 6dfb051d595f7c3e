#pragma once
// The desktop size questions of a session: the size of the local view for an autofit desktop,
// or of the screen for a fullscreen one, answered with setDesktopSize while the session waits.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YIntRect.h"

#include <cstdint>

class HVRemoteConnection;

class MHVDesktopSize : public MObject {
public:
    static const YClassName kClassName; // "MHVDesktopSize"

    // The size in points and the two scales: the view's (autofit) and the screen's (retina).
    virtual void setDesktopSize(int32_t width, int32_t height, double scale, double retinaScale) = 0;
    // The answer to onWorkAreaRequest: the local work area in points.
    virtual void setWorkArea(YIntRect rect) = 0;

    YCallback<HVRemoteConnection*> onCurrentSizeRequest;
    // (session, true for a landscape screen).
    YCallback<HVRemoteConnection*, bool> onFullscreenSizeRequest;
    // (session): RemoteApp needs the local work area.
    YCallback<HVRemoteConnection*> onWorkAreaRequest;

protected:
    MHVDesktopSize() = default;
    ~MHVDesktopSize() = default;
};
