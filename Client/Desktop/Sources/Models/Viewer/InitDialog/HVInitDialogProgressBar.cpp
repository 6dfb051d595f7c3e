/*
 * Keeps a value and two flags and paints the bar from them. Each setter stores its state and asks
 * for a redraw, and drawRect alone decides what the combination looks like. The value is kept
 * while the bar is indeterminate and shows again afterwards.
 */
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogProgressBar.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"

#include <algorithm>

const YClassName HVInitDialogProgressBar::kClassName = "HVInitDialogProgressBar";

void* HVInitDialogProgressBar::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVInitDialogProgressBar::setDoubleValue(double value)
{
    // Clamped here so that drawRect never fills past the track: 130 is stored as 100.
    m_value = std::clamp(value, 0.0, 100.0);
    setNeedsDisplay();
}

void HVInitDialogProgressBar::setIndeterminate(bool indeterminate)
{
    m_indeterminate = indeterminate;
    setNeedsDisplay();
}

void HVInitDialogProgressBar::startAnimation()
{
    m_animating = true;
    setNeedsDisplay();
}

void HVInitDialogProgressBar::stopAnimation()
{
    m_animating = false;
    setNeedsDisplay();
}

void HVInitDialogProgressBar::drawRect(HVGraphics& graphics, YRect)
{
    YRect track = bounds();
    graphics.fillRect(track, HVColor::separatorColor());
    HVColorValue fill = HVColor::systemSystemBlue();
    if (!m_indeterminate) {
        // A track 200 wide at the value 25 is filled for 50 points.
        graphics.fillRect(YRect{0, 0, track.width * m_value / 100.0, track.height}, fill);
        return;
    }
    // Indeterminate but not animating leaves just the empty track. When animating, a track 50 wide
    // gets stripes at 0, 20 and 40, the last cut to 10 so it ends with the track.
    if (!m_animating) return;
    // Stripes of 12 points with gaps of 8.
    for (double x = 0; x < track.width; x += 20)
        graphics.fillRect(YRect{x, 0, std::min(12.0, track.width - x), track.height}, fill);
}
