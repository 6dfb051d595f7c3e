/*
 * Lets the plain button draw itself first and then paints the icon and up to two text lines over
 * it. The setters only store their value and ask for a redraw; drawRect reads the stored values
 * afresh and leaves out whatever is null.
 */
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogTwoLineButton.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"

const YClassName HVInitDialogTwoLineButton::kClassName = "HVInitDialogTwoLineButton";

void* HVInitDialogTwoLineButton::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVButton::cast(name);
}

void HVInitDialogTwoLineButton::setIconImage(HVImage* image)
{
    m_iconImage = image;
    setNeedsDisplay();
}

void HVInitDialogTwoLineButton::setFirstLine(const YString* text)
{
    m_firstLine = HVCopyStringOrNull(text);
    setNeedsDisplay();
}

void HVInitDialogTwoLineButton::setSecondLine(const YString* text)
{
    m_secondLine = HVCopyStringOrNull(text);
    setNeedsDisplay();
}

void HVInitDialogTwoLineButton::drawRect(HVGraphics& graphics, YRect dirtyRect)
{
    HVButton::drawRect(graphics, dirtyRect);
    // The positions count down from the top; the graphics count up from the bottom.
    const double height = frame().height, width = frame().width;
    if (m_iconImage) {
        YSize size = m_iconImage->size();
        // A 40-point-high icon in a 64-point button gets y = 64 - 12 - 40 = 12.
        graphics.drawImage(m_iconImage.get(), YRect{14, height - 12 - size.height, size.width, size.height});
    }
    struct Line {
        const YString* text;
        double top;
        double fontSize;
    } lines[] = {{m_firstLine.get(), 16, 14}, {m_secondLine.get(), 36, 12}};
    for (const Line& line : lines) {
        // The other line keeps its place, as each top is fixed.
        if (!line.text) continue;
        HVTextStyle style;
        style.fontSize = line.fontSize;
        style.color = HVColor::systemLabel();
        double lineHeight = HVUIBackend::shared()->textSize(line.text, line.fontSize).height;
        // A measured height of 16 in a 64-point button puts the first line at y = 64 - 16 - 16 =
        // 32.
        graphics.drawText(line.text, YRect{80, height - line.top - lineHeight, width - 80, lineHeight}, style);
    }
}
