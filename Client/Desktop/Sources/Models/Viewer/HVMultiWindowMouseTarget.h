#pragma once
// What the application's mouse routing asks of a window's delegate in multi-window mode: the
// delegate of a local window that mirrors a remote application window takes the button events
// of a press that began over it, also while the pointer is outside.

#include <cstdint>

class HVMultiWindowMouseTarget {
public:
    virtual ~HVMultiWindowMouseTarget() = default;
    // Sends the button state to the session; the window's number while the left button that
    // went down over the window is held, else -1.
    virtual int64_t handleMouseEvent(int32_t eventType) = 0;
    virtual bool clickedOverWindow() const = 0;
};
