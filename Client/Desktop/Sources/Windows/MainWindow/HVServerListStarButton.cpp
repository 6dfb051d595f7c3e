/*
 * Draws a named template picture 18 points square, tinted for the background the button stands on.
 */
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListStarButton.h"

#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListImages.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"

const YClassName HVServerListStarButton::kClassName = "HVServerListStarButton";

HVServerListStarButton::HVServerListStarButton()
{
    setBordered(false);
    setFrame(YRect{0, 0, 18, 18});
}

void* HVServerListStarButton::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVButton::cast(name);
}

void HVServerListStarButton::drawRect(HVGraphics& graphics, YRect)
{
    const HVColorValue tint =
        backgroundStyle() == kHVBackgroundStyleEmphasized ? HVColor::systemWhite() : HVColor::systemSecondaryLabel();
    // The picture is asked for again on each draw, so a changed tint or name shows at the next
    // one.
    YSmartPtr<HVImage> image = HVServerListImages::imageNamed(m_imageName, tint);
    if (!image) return;
    const YRect area = bounds();
    // Centres the picture: in bounds 30 wide and 18 high it starts at x 6, y 0.
    graphics.drawImage(image.get(), YRect{(area.width - 18) / 2, (area.height - 18) / 2, 18, 18});
}
