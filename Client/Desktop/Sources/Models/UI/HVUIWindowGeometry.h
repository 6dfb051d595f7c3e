#pragma once
// A window's frame in global bottom-left points, as AppKit keeps it: placed on a screen, centred
// on a screen's visible frame, resized by its bottom corner and moved, and read back from where
// the window system holds the window. The screens come from the caller, so the frame's arithmetic
// needs no back end.

#include "Client/Desktop/Sources/Models/UI/HVScreenGeometry.h"

#include "RizuDuvadudova/YRect.h"

class HVUIWindowGeometry {
public:
    YRect frame() const { return frame_; }
    // Moves a frame that meets no screen onto the main screen's visible frame.
    void place(YRect frame, const HVScreenGeometry& screens) { frame_ = screens.constrainFrame(frame); }
    // The frame in the toolkit's global top-left coordinates.
    YRect toolkitRect(const HVScreenGeometry& screens) const { return screens.rectToToolkit(frame_); }
    // Pixels per point of the screen that holds most of the frame (the main screen's when it
    // meets none).
    double backingScaleFactor(const HVScreenGeometry& screens) const;
    // The frame wholly on a visible frame (bottom-left points), title bar included, centred
    // across and a little above the middle; a frame larger than that shrinks to it.
    YRect centeredOn(YRect visible, double titleBar) const;
    // A resize the user drags: the top edge stays where it was, as when a window is dragged by
    // its bottom corner.
    void resizeKeepingTop(YSize size);
    void moveTo(YPoint origin)
    {
        frame_.x = origin.x;
        frame_.y = origin.y;
    }
    // The origin that puts the frame's top-left corner where the window system holds the
    // window's content (bottom-left points); false when the corner stands there already.
    bool originForPlacement(YRect placed, YPoint* origin) const;
    // Whether that top-left corner lies a point or more away from the frame's: the window was
    // moved, not only rounded to the toolkit's pixels.
    bool isMovedIn(YRect placed) const;

private:
    YRect frame_;
};
