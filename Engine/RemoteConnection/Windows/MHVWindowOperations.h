#pragma once
// A session's remote application windows, taken from it by cast: the user interface hears of
// every window and notification icon through eleven event lists, and sends the user's window
// actions back through the operations. Each handler gets the session's interface first; handlers
// added without an executor run later on the main thread.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YCallback.h"

#include <cstdint>

class HVNotifyIcon;
class HVWindow;

class MHVWindowOperations : public MObject {
public:
    static const YClassName kClassName; // "MHVWindowOperations"

    // Whether the session offers one local window per remote window.
    virtual bool supportsMultipleWindows() const = 0;
    // Asks the server to bring the window into the window's current show state.
    virtual void sendStateCommand(HVWindow* window) = 0;
    virtual void activateWindow(HVWindow* window, bool enabled) = 0;
    // A click on a notification icon: button 0 left, 1 right.
    virtual void clickNotifyIcon(HVNotifyIcon* icon, int32_t button) = 0;
    // The window's frame becomes the remote window's place.
    virtual void actualizeWindowPosition(HVWindow* window) = 0;

    YCallback<MHVWindowOperations*, HVWindow*> onWindowCreated;
    YCallback<MHVWindowOperations*, HVWindow*> onWindowFrameChanged;
    YCallback<MHVWindowOperations*, HVWindow*> onWindowStateChanged;
    YCallback<MHVWindowOperations*, HVWindow*> onWindowTitleChanged;
    YCallback<MHVWindowOperations*, HVWindow*> onWindowIconChanged;
    YCallback<MHVWindowOperations*, HVNotifyIcon*> onNotifyIconAdded;
    YCallback<MHVWindowOperations*, HVNotifyIcon*> onNotifyIconChanged;
    YCallback<MHVWindowOperations*, HVNotifyIcon*> onNotifyIconRemoved;
    // (interface, the window ids as numbers in z-order, the active window's id).
    YCallback<MHVWindowOperations*, YArray*, uint32_t> onMonitoredWindows;
    YCallback<MHVWindowOperations*, HVWindow*> onWindowDestroyed;
    YCallback<MHVWindowOperations*> onMonitoringEnded;

protected:
    MHVWindowOperations() = default;
    ~MHVWindowOperations() = default;
};
