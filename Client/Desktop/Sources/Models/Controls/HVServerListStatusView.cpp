/*
 * Builds two read-only labels, lays them out from the left through the stack view and paints the
 * background behind them.
 */
#include "Client/Desktop/Sources/Models/Controls/HVServerListStatusView.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"

const YClassName HVServerListStatusView::kClassName = "HVServerListStatusView";

namespace {

YSmartPtr<HVTextField> makeLabel()
{
    YSmartPtr<HVTextField> field = YMake<HVTextField>();
    field->setEditable(false);
    field->setDrawsBackground(false);
    field->setBezeled(false);
    HVTextStyle style;
    style.fontSize = 11;
    style.color = HVColor::statusBarTextColor();
    field->setTextStyle(style);
    return field;
}

} // namespace

// The height passed in is dropped: the view starts 20 points high, even for the default empty
// frame.
HVServerListStatusView::HVServerListStatusView(YRect frame)
    : HVStackView(YRect{frame.x, frame.y, frame.width, 20}), m_statusField(makeLabel()), m_cloudStatusField(makeLabel())
{
    setEdgeInsets(HVEdgeInsets{4, 8, 4, 8});
    setOrientation(kHVStackOrientationHorizontal);
    setSpacing(4);
    setShouldFlex(true);
    // The order of adding is the order on screen, so the cloud status follows the selection
    // status.
    addView(m_statusField.get(), kHVStackViewGravityLeading);
    addView(m_cloudStatusField.get(), kHVStackViewGravityLeading);
}

void* HVServerListStatusView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVStackView::cast(name);
}

void HVServerListStatusView::setStatusText(const YString* text)
{
    m_statusField->setStringValue(text);
    setNeedsLayout();
}

void HVServerListStatusView::drawRect(HVGraphics& graphics, YRect dirtyRect)
{
    graphics.fillRect(dirtyRect, HVColor::statusBarBackgroundColor());
    graphics.setAntialiasing(false);
    YRect b = bounds();
    // y grows upwards here, so height - 0.5 is at the top edge: at 20 points the line is centred
    // on 19.5 and covers 19 to 20.
    graphics.strokeLine(YPoint{0, b.height - 0.5}, YPoint{b.width, b.height - 0.5}, HVColor::statusBarSeparatorColor(), 1);
}
