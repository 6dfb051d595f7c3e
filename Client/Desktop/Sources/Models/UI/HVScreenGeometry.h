#pragma once
// Points as the windows of the program name them: AppKit's global coordinates, origin at the
// bottom-left corner of the main screen, y growing upwards. The toolkit below counts from the
// top-left corner of the main screen with y growing downwards; these turn one into the other
// and keep a window frame on a screen as AppKit does.

#include "Client/Desktop/Sources/Models/UI/HVEdgeInsets.h"
#include "RizuDuvadudova/YRect.h"

#include <cstddef>
#include <vector>

struct HVScreen {
    // Both in the toolkit's top-left coordinates.
    YRect frame;
    // Without panels and docks.
    YRect visibleFrame;
    // Pixels per point.
    double backingScaleFactor = 1;
};

class HVScreenGeometry {
public:
    // The main screen first (the one whose top-left corner is the toolkit's origin).
    explicit HVScreenGeometry(std::vector<HVScreen> screens) : screens_(std::move(screens)) {}

    const std::vector<HVScreen>& screens() const { return screens_; }
    double mainScreenHeight() const;

    // A rectangle in bottom-left points from one in top-left toolkit coordinates, and back; the
    // conversion is its own inverse.
    YRect rectFromToolkit(YRect rect) const;
    YRect rectToToolkit(YRect rect) const { return rectFromToolkit(rect); }
    YPoint pointFromToolkit(YPoint point) const;
    YPoint pointToToolkit(YPoint point) const { return pointFromToolkit(point); }
    // A screen's frames in bottom-left points.
    YRect screenFrame(size_t index) const;
    YRect screenVisibleFrame(size_t index) const;
    // The main screen's pixels per point (1 without screens).
    double mainScreenScale() const { return screens_.empty() ? 1 : screens_[0].backingScaleFactor; }
    // The screen that holds the largest part of a frame (bottom-left points), as a window's screen
    // is found; -1 when the frame meets none.
    int screenIndexForFrame(YRect frame) const;

    // A window frame (bottom-left points) that meets no screen is moved onto the main screen's
    // visible frame, its top-left corner first; one that meets a screen stays where it is.
    YRect constrainFrame(YRect frame) const;
    // A window's frame (bottom-left points, the content's) whose bars and borders around it
    // (the insets) come wholly within the visible frame of the screen that holds most of it (the
    // main screen's when it meets none): moved first, then made smaller, never below the minimum
    // size. A minimum larger than the visible frame keeps the top-left corner, with the title
    // bar, on the screen.
    YRect fitFrame(YRect frame, HVEdgeInsets around, YSize minimum) const;

private:
    std::vector<HVScreen> screens_;
};
