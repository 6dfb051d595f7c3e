/*
 * Lays out badges in a horizontal stack and paints a block of the backing colour behind each
 * visible one, or no blocks when no colour is set.
 */
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListStatusAndProtocolsView.h"

#include "Client/Desktop/Sources/Models/UI/HVPictureView.h"

const YClassName HVServerListStatusAndProtocolsView::kClassName = "HVServerListStatusAndProtocolsView";

HVServerListStatusAndProtocolsView::HVServerListStatusAndProtocolsView()
{
    setOrientation(kHVStackOrientationHorizontal);
    setEdgeInsets(HVEdgeInsets{0, 7, 0, 7});
    setSpacing(15);
}

void* HVServerListStatusAndProtocolsView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVStackView::cast(name);
}

void HVServerListStatusAndProtocolsView::setBackingColor(std::optional<HVColorValue> color)
{
    m_backingColor = color;
    setNeedsDisplay();
}

// Hidden badges take neither width nor spacing. Two visible badges of 10 and 30 points need 7 + 40
// + 15 + 7 = 69; with none visible the result is 0, without the insets.
double HVServerListStatusAndProtocolsView::fittingWidth() const
{
    double width = 0;
    int shown = 0;
    for (HVView* view : leadingViews()) {
        if (view->isHidden()) continue;
        const YSize natural = view->intrinsicContentSize();
        // A negative natural width counts as none, and the current frame width stands in.
        width += natural.width >= 0 ? natural.width : view->frame().width;
        ++shown;
    }
    if (shown == 0) return 0;
    return edgeInsets().left + width + spacing() * (shown - 1) + edgeInsets().right;
}

YRect HVServerListStatusAndProtocolsView::blockForView(HVView* view) const
{
    // A text at x 20, 30 wide, gets a block from 15 to 55, over the bar's full height.
    const double widening = YCastPtr<HVPictureView>(view) ? 7 : 5;
    const YRect frame = view->frame();
    return YRect{frame.x - widening, 0, frame.width + 2 * widening, bounds().height};
}

void HVServerListStatusAndProtocolsView::drawBackgroundForView(HVGraphics& graphics, HVView* view)
{
    if (m_backingColor && view && !view->isHidden()) graphics.fillRect(blockForView(view), *m_backingColor);
}

void HVServerListStatusAndProtocolsView::drawRect(HVGraphics& graphics, YRect dirtyRect)
{
    HVStackView::drawRect(graphics, dirtyRect);
    if (!m_backingColor) return;
    graphics.clipToRoundedRect(bounds(), 2);
    for (HVView* view : leadingViews()) drawBackgroundForView(graphics, view);
    graphics.resetClip();
}
