#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowContentView.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVGraphics.h"

const YClassName HVMainWindowContentView::kClassName = "HVMainWindowContentView";

void* HVMainWindowContentView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVMainWindowContentView::layout()
{
    for (const YSmartPtr<HVView>& view : subviews()) view->setFrame(bounds());
}

void HVMainWindowContentView::drawRect(HVGraphics& graphics, YRect dirtyRect)
{
    graphics.fillRect(dirtyRect, HVColor::sidebarSelectedRowColor());
}
