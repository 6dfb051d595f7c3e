#pragma once
// Turns Qt's input events into the layer's AppKit events: keys through the one key table (the X
// key code less 8 is the evdev scan code, the native virtual key the keysym; an event made
// without them, as test tools make, goes by its Qt key), buttons into the mouse event types,
// positions into bottom-left window points.

#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "Client/Desktop/Sources/Models/UI/HVKeyTable.h"

class QKeyEvent;
class QMouseEvent;

class HVQtEventTranslator {
public:
    HVEvent keyEvent(const QKeyEvent& event);
    // The window's content height turns top-left positions into bottom-left ones.
    HVEvent mouseEvent(const QMouseEvent& event, double contentHeight) const;
    // The keysym of a Qt key for events without native codes; 0 when there is none.
    static uint32_t keysymForQtKey(int key);
    void reset() { keys_.reset(); }

private:
    HVKeyEventTranslator keys_;
};
