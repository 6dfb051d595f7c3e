#pragma once
// The platform-neutral viewer of one session, as far as the dispatcher and the session's server
// connection drive it: made when the session is initialised, activated at the first complete
// framebuffer, told about the cursor and the settings, asked for a thumbnail, brought forward,
// closed and cleaned up. The window and its renderer view come with the concrete viewer.
//
// The viewer reaches its session only through the server connection that made it.

#include "RizuDuvadudova/YIntPoint.h"
#include "RizuDuvadudova/YIntSize.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YSmartPtr.h"

class HVServerConnection;
class RFBServerSettings;
class YBitmap;

class HVViewerWithActions : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    ~HVViewerWithActions() override;
    void* cast(YClassName name) const override;

    // Shows the viewer, in observe mode when asked.
    virtual void initViewer(bool observe) = 0;
    // Closes the viewer window; the close reaches the dispatcher as a closed viewer window.
    virtual void close() = 0;
    // Detaches the viewer from its session.
    virtual void cleanup() = 0;
    // An image of the remote screen of at most the size, or null.
    virtual YSmartPtr<YBitmap> captureScreenshot(YIntSize maximum) = 0;
    // Activates the application and makes the viewer window key and front.
    virtual void bringToFront() = 0;
    // The first complete framebuffer arrived.
    virtual void activate() = 0;
    // The position is (-1, -1) while the session has none.
    virtual void updateCursor(YBitmap* image, YIntPoint hotspot, double scale, YIntPoint position) = 0;
    virtual void appSettingsChanged() = 0;
    virtual void updateConnectionInfo() = 0;

    // The window content size to start with for the entry: its stored window state's content
    // size, at least 420 by 300; 1024 by 768 without a usable stored state.
    static YIntSize initialSize(const RFBServerSettings* settings);

    HVServerConnection* delegate() const { return delegate_; }

protected:
    // The server connection is not retained: it outlives its viewer.
    explicit HVViewerWithActions(HVServerConnection* delegate);

private:
    HVServerConnection* delegate_ = nullptr;
};
