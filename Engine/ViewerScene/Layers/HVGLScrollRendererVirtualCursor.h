#pragma once
// The scroll renderer's virtual cursor: in virtual-cursor mode a one-touch pan moves a cursor of
// the desktop's content (points, y up) instead of the view, faster the faster the finger goes,
// and the view keeps it in sight. It also keeps how the next focus on the cursor goes (over how
// many seconds, whether the owner hears of the pointer afterwards) and the focus origin the view
// would follow the cursor from.

#include "RizuDuvadudova/YPoint.h"

class HVGLScrollRendererVirtualCursor {
public:
    bool mode() const { return mode_; }
    void setMode(bool on) { mode_ = on; }
    YPoint point() const { return point_; }
    void setPoint(YPoint point) { point_ = point; }

    void setFocusSettings(bool notify, float duration);
    float focusDuration() const { return focusDuration_; }
    void clearFocusDuration() { focusDuration_ = 0; }
    // Whether this focus tells the owner of the pointer; once.
    bool takeFocusNotify();
    void setFocusOrigin(YPoint origin) { focusOrigin_ = origin; }
    void setFocusOriginFlag(bool on) { focusOriginFlag_ = on; }
    bool hasFocusOrigin() const { return focusOrigin_.x >= 0; }

    // A one-touch pan begins: its translation counts from here.
    void beginPan() { lastPanTranslation_ = {0, 0}; }
    // How far the pan's new translation (view points, y down) at the velocity moves the cursor
    // at the zoom, in content points along the translation's axes; a move of a point or less on
    // an axis waits and adds up with the next.
    YPoint panMove(YPoint translation, YPoint velocity, double zoom);
    // The factor a pan speed (points a second) multiplies the move by: 1, and a half more at
    // each of 100, 300, 600, 1000, 1500 and 2500.
    static double accelerationFactor(double speed);

private:
    bool mode_ = false;
    YPoint point_ = {0, 0};
    YPoint lastPanTranslation_ = {0, 0};
    float focusDuration_ = 0;
    bool focusNotify_ = false;
    YPoint focusOrigin_ = {-1.0, 0};
    bool focusOriginFlag_ = false;
};
