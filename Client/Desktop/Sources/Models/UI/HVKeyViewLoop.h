#pragma once
// The reading order of a window's key views, the order Tab walks them in (AppKit's recalculated
// key view loop). Among the subviews of each view, rows go from the top down and each row from
// left to right; a view whose top lies above the middle of the first view of a row stands in that
// row. A view's own subviews follow it, in their own reading order, so the parts of a box stay
// together where the box stands. Hidden views, disabled controls and what they hold are left out,
// as are views that take no keyboard (labels, pictures, plain boxes).

#include "Client/Desktop/Sources/Models/UI/HVView.h"

#include <vector>

class HVKeyViewLoop {
public:
    // The views at and below the root that Tab can give the keyboard now, in reading order.
    static std::vector<YSmartPtr<HVView>> readingOrder(HVView* root);
    // Whether Tab can give the view the keyboard now: a key view in a window, enabled, and shown
    // with every view around it.
    static bool isValidKeyView(const HVView* view);
};
