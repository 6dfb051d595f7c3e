#include "Client/Desktop/Sources/Windows/MainWindow/HVSBFixedItemIconView.h"

#include "Client/Desktop/Sources/Windows/MainWindow/HVSidebarImages.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"

const YClassName HVSBFixedItemIconView::kClassName = "HVSBFixedItemIconView";

void* HVSBFixedItemIconView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVSBFixedItemIconView::setTemplateImage(HVImage* image)
{
    m_templateImage = image;
    setNeedsDisplay();
}

HVColorValue HVSBFixedItemIconView::tintColor() const
{
    return m_isSelected ? HVColor::sidebarFixedSelectedTitleColor() : HVColor::sidebarFixedTitleColor();
}

void HVSBFixedItemIconView::drawRect(HVGraphics& graphics, YRect)
{
    if (YSmartPtr<HVImage> tinted = HVSidebarImages::tinted(m_templateImage, tintColor()))
        graphics.drawImage(tinted.get(), bounds());
}
