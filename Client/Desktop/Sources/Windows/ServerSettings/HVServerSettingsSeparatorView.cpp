/*
 * Fills its whole bounds with the theme's separator colour, whatever part is dirty, so the line is
 * as thick as the frame it is given.
 */
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSeparatorView.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"

const YClassName HVServerSettingsSeparatorView::kClassName = "HVServerSettingsSeparatorView";

void* HVServerSettingsSeparatorView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVServerSettingsSeparatorView::drawRect(HVGraphics& graphics, YRect)
{
    graphics.fillRect(bounds(), HVColor::separatorColor());
}
