#include "Client/Desktop/Sources/Models/Controls/HVTextFieldWithErrorIndication.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"

const YClassName HVTextFieldWithErrorIndication::kClassName = "HVTextFieldWithErrorIndication";
const YClassName HVSecureTextFieldWithErrorIndication::kClassName = "HVSecureTextFieldWithErrorIndication";

HVColorValue HVSystemRedColor()
{
    return HVColor::isDarkTheme() ? HVColorValue{255 / 255.0, 69 / 255.0, 58 / 255.0, 1}
                                  : HVColorValue{255 / 255.0, 59 / 255.0, 48 / 255.0, 1};
}

void HVDrawErrorIndication(HVGraphics& graphics, YRect bounds, bool shown, bool drawsBackground)
{
    if (!shown || !drawsBackground) return;
    graphics.setAntialiasing(false);
    graphics.strokeRect(YRect{bounds.x + 0.5, bounds.y + 0.5, bounds.width - 1, bounds.height - 1}, HVSystemRedColor(), 1);
    graphics.setAntialiasing(true);
}

void* HVTextFieldWithErrorIndication::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVTextField::cast(name);
}

void* HVSecureTextFieldWithErrorIndication::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVSecureTextField::cast(name);
}
