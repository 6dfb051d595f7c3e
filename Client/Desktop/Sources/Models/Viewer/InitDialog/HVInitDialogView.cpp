/*
 * Paints the dialog's background according to the shade type and hands key presses on to the
 * dialog. The shade is filled in before the base class draws, so whatever that paints lies on top.
 */
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogView.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialog.h"

const YClassName HVInitDialogView::kClassName = "HVInitDialogView";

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
        // The width is fixed and does not follow the frame. At a height of 400 the band covers y
        // 315 to 400 and the shadow y 312 to 315.
        const double width = 480, height = frame().height;
        HVColorValue header = HVColor::initDialogAuthHeaderColor();
        graphics.fillRect(YRect{0, height - kHeaderBandHeight, width, kHeaderBandHeight}, header);
        // The gradient from the band's colour down to the window's background darkened by 30%
        // black, one row per point.
        HVColorValue shadowEnd = HVColor::systemWindowBackground().blended(HVColorValue{0, 0, 0, 1}, 0.3);
        graphics.fillVerticalGradient(YRect{0, height - kHeaderBandHeight - kShadowHeight, width, kShadowHeight}, header,
                                      shadowEnd);
    }
    HVView::drawRect(graphics, dirtyRect);
}

void HVInitDialogView::keyDown(const HVEvent& event)
{
    // In a window that is not an HVInitDialog the key is dropped; the base class does not get it.
    if (auto* dialog = YCastPtr<HVInitDialog>(window())) dialog->keyDown(event);
}
