/*
 * Keeps a scroll offset within the content and places the content again when it moves. The wheel
 * and band requests go through setScrollOffset(), which clamps, stores and then calls tile();
 * layout() clamps and tiles even when the offset stays the same.
 */
#include "Client/Desktop/Sources/Models/UI/HVScrollableView.h"

#include <algorithm>

const YClassName HVScrollableView::kClassName = "HVScrollableView";

void* HVScrollableView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

double HVScrollableView::clamped(double offset) const
{
    // Content of 50 in a view of 80 gives 0 here, not -30, so std::clamp never gets a reversed
    // range.
    double most = std::max(0.0, contentHeight() - frame().height);
    return std::clamp(offset, 0.0, most);
}

void HVScrollableView::setScrollOffset(double offset)
{
    offset = clamped(offset);
    if (offset == offset_) return;
    offset_ = offset;
    tile();
    setNeedsDisplay();
}

void HVScrollableView::scrollBandToVisible(double top, double height)
{
    if (top < offset_) setScrollOffset(top);
    else if (top + height > offset_ + frame().height) setScrollOffset(top + height - frame().height);
}

void HVScrollableView::scrollWheel(const HVEvent& event) { setScrollOffset(offset_ - event.scrollingDeltaY); }

void HVScrollableView::layout()
{
    // Shorter content or a taller view may leave the offset beyond the end.
    offset_ = clamped(offset_);
    tile();
}
