/*
 * Paints the connection dialog's background, with a header band and a shadow below it for one
 * shade type, and passes key presses on to the dialog.
 */
#include "Client/Desktop/Sources/Viewer/InitDialog/HVInitDialogView.h"

#include "Client/Desktop/Sources/UI/HVColor.h"
#include "Client/Desktop/Sources/Viewer/InitDialog/HVInitDialog.h"

const YClassName HVInitDialogView::kClassName = "HVInitDialogView";

namespace {

// Fraction 0 gives the first colour and 1 the second, alpha included; the fraction is not clamped.
HVColorValue HVInitDialogViewBlend(HVColorValue from, HVColorValue to, double fraction)
{
    return HVColorValue{from.red + (to.red - from.red) * fraction, from.green + (to.green - from.green) * fraction,
                        from.blue + (to.blue - from.blue) * fraction, from.alpha + (to.alpha - from.alpha) * fraction};
}

} // namespace

void* HVInitDialogView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVInitDialogView::setShadeType(int32_t type)
{
    m_shadeType = type;
    setNeedsDisplay();
}

void HVInitDialogView::drawRect(HVGraphics& graphics, YRect dirtyRect)
{
    if (m_shadeType == 2) {
        const double width = 480, height = frame().height;
        HVColorValue header = HVColor::initDialogAuthHeaderColor();
        // The y axis points up: the band ends at the frame's height, and the shadow's rows step
        // down from its lower edge.
        graphics.fillRect(YRect{0, height - kHeaderBandHeight, width, kHeaderBandHeight}, header);
        // The gradient from the band's colour down to the window's background darkened by 30%
        // black, one row per point.
        HVColorValue shadowEnd = HVInitDialogViewBlend(HVColor::systemWindowBackground(), HVColorValue{0, 0, 0, 1}, 0.3);
        for (int row = 0; row < static_cast<int>(kShadowHeight); ++row) {
            // The half takes the colour at the row's middle: with 10 rows the fractions would run
            // from 0.05 to 0.95.
            double location = (row + 0.5) / kShadowHeight;
            graphics.fillRect(YRect{0, height - kHeaderBandHeight - row - 1, width, 1},
                              HVInitDialogViewBlend(header, shadowEnd, location));
        }
    }
    // The base class draws last, so what it paints lies over the band and the shadow.
    HVView::drawRect(graphics, dirtyRect);
}

void HVInitDialogView::keyDown(const HVEvent& event)
{
    // In a window of another class the key is dropped.
    if (auto* dialog = YCastPtr<HVInitDialog>(window())) dialog->keyDown(event);
}
