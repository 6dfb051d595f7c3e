/*
 * Turns enter and exit events into one hover flag, which drawRect reads to choose the underline.
 */
#include "Client/Desktop/Sources/Models/Controls/HVButtonWithLink.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"

const YClassName HVButtonWithLink::kClassName = "HVButtonWithLink";

HVButtonWithLink::HVButtonWithLink(YRect frame) : HVButton(frame)
{
    setBordered(false);
    // No layout pass has run yet, so without this call the tracking area would stay the default
    // rectangle until the first one.
    updateTrackingAreas();
}

void* HVButtonWithLink::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVButton::cast(name);
}

void HVButtonWithLink::setHovered(bool hovered)
{
    m_isHovered = hovered;
    // Needed because the flag changes nothing on screen until the title is drawn again.
    setNeedsDisplay();
}

void HVButtonWithLink::updateTrackingAreas() { m_trackingArea = bounds(); }

// A new size comes with a layout pass: the tracking area is renewed over the new bounds.
void HVButtonWithLink::layout()
{
    HVButton::layout();
    updateTrackingAreas();
}

void HVButtonWithLink::mouseEntered(const HVEvent&) { setHovered(true); }

void HVButtonWithLink::mouseExited(const HVEvent&) { setHovered(false); }

void HVButtonWithLink::drawRect(HVGraphics& graphics, YRect)
{
    HVTextStyle style;
    style.fontSize = 12;
    style.alignment = HVTextAlignment::center;
    style.color = HVColor::linkColor();
    style.underline = m_isHovered;
    graphics.drawText(title(), bounds(), style);
}
