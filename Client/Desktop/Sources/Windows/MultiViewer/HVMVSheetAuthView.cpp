/*
 * Paints the band as a flat middle between two gradient strips, then lets the base view draw.
 */
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVSheetAuthView.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVGraphics.h"

const YClassName HVMVSheetAuthView::kClassName = "HVMVSheetAuthView";

void* HVMVSheetAuthView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVMVSheetAuthView::drawRect(HVGraphics& graphics, YRect dirtyRect)
{
    const double height = bounds().height;
    const HVColorValue header = HVColor::initDialogAuthHeaderColor();
    const HVColorValue shade = HVColor::systemWindowBackground().blended(HVColorValue{0, 0, 0, 1}, 0.3);
    // The pieces meet without overlap: at a height of 60 the flat part covers 3 to 57. The whole
    // band is painted whatever dirtyRect says.
    graphics.fillRect(YRect{0, kShadeHeight, kWidth, height - 2 * kShadeHeight}, header);
    // Darkest at the band's very top and bottom edges.
    graphics.fillVerticalGradient(YRect{0, height - kShadeHeight, kWidth, kShadeHeight}, shade, header);
    // The colours swap places here to keep the dark end outermost.
    graphics.fillVerticalGradient(YRect{0, 0, kWidth, kShadeHeight}, header, shade);
    HVView::drawRect(graphics, dirtyRect);
}
