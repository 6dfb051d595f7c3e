/*
 * Draws the line that fills the divider's narrow width.
 */
#include "Client/Desktop/Sources/Models/Controls/HVSLSplitViewDivider.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"

const YClassName HVSLSplitViewDivider::kClassName = "HVSLSplitViewDivider";

void* HVSLSplitViewDivider::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVSplitViewDivider::cast(name);
}

void HVSLSplitViewDivider::drawRect(HVGraphics& graphics, YRect)
{
    YRect b = bounds();
    double middle = b.width / 2;
    graphics.setAntialiasing(false);
    // At a width of 1 the middle is 0.5, so the 2-point line spans -0.5 to 1.5 and covers the
    // whole width.
    graphics.strokeLine(YPoint{middle, 0}, YPoint{middle, b.height}, HVColor::dividerColor(), 2);
}
