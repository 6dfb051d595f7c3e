#include "Client/Desktop/Sources/Models/Controls/HVStackView.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"

#include <algorithm>

const YClassName HVStackView::kClassName = "HVStackView";

namespace {

bool contains(const std::vector<HVView*>& list, const HVView* view)
{
    return std::find(list.begin(), list.end(), view) != list.end();
}

void erase(std::vector<HVView*>* list, const HVView* view)
{
    list->erase(std::remove(list->begin(), list->end(), view), list->end());
}

std::vector<HVView*> visible(const std::vector<HVView*>& list)
{
    std::vector<HVView*> shown;
    for (HVView* view : list)
        if (!view->isHidden()) shown.push_back(view);
    return shown;
}

} // namespace

HVStackView::HVStackView(YRect frame) : HVView(frame) {}

void* HVStackView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVStackView::addView(HVView* view, int64_t gravity)
{
    if (!view || (gravity != kHVStackViewGravityLeading && gravity != kHVStackViewGravityTrailing)) return;
    std::vector<HVView*>& group = gravity == kHVStackViewGravityLeading ? m_leadingViews : m_trailingViews;
    if (!contains(group, view)) group.push_back(view);
    if (view->superview() != this) addSubview(view);
    setNeedsLayout();
}

void HVStackView::removeView(HVView* view)
{
    if (!view) return;
    YSmartPtr<HVView> keep(view);
    m_customSpacings.erase(view);
    erase(&m_leadingViews, view);
    erase(&m_trailingViews, view);
    view->removeFromSuperview();
    setNeedsLayout();
}

void HVStackView::setViewHidden(HVView* view, bool hidden)
{
    if (!view) return;
    view->setHidden(hidden);
    setNeedsLayout();
}

void HVStackView::setCustomSpacing(double spacing, HVView* view)
{
    if (!view || (!contains(m_leadingViews, view) && !contains(m_trailingViews, view))) return;
    m_customSpacings[view] = static_cast<float>(spacing);
    setNeedsLayout();
}

void HVStackView::setOrientation(int64_t orientation)
{
    m_orientation = orientation;
    setNeedsLayout();
}

void HVStackView::setSpacing(double spacing)
{
    m_spacing = spacing;
    setNeedsLayout();
}

void HVStackView::setEdgeInsets(HVEdgeInsets insets)
{
    m_edgeInsets = insets;
    setNeedsLayout();
}

void HVStackView::setShouldFlex(bool flex)
{
    m_shouldFlex = flex;
    setNeedsLayout();
}

void HVStackView::setBackgroundColorLight(std::optional<HVColorValue> color)
{
    m_backgroundColorLight = color;
    setNeedsDisplay();
}

void HVStackView::setBackgroundColorDark(std::optional<HVColorValue> color)
{
    m_backgroundColorDark = color;
    setNeedsDisplay();
}

std::vector<HVView*> HVStackView::views() const
{
    std::vector<HVView*> all = m_leadingViews;
    all.insert(all.end(), m_trailingViews.begin(), m_trailingViews.end());
    return all;
}

double HVStackView::spacingAfter(HVView* view) const
{
    auto found = m_customSpacings.find(view);
    return found != m_customSpacings.end() ? found->second : m_spacing;
}

YSize HVStackView::naturalSize(HVView* view) const
{
    YSize natural = view->intrinsicContentSize();
    YRect frame = view->frame();
    return YSize{natural.width >= 0 ? natural.width : frame.width, natural.height >= 0 ? natural.height : frame.height};
}

// start and length along the axis, in the toolkit-independent terms of the stack: x from the left
// for horizontal stacks, distance from the top for vertical ones.
void HVStackView::placeView(HVView* view, double start, double length)
{
    YSize natural = naturalSize(view);
    YRect bounds = this->bounds();
    if (m_orientation == kHVStackOrientationHorizontal) {
        double height = natural.height;
        view->setFrame(YRect{start, (bounds.height - height) / 2, length, height});
    } else {
        view->setFrame(YRect{0, bounds.height - start - length, bounds.width, length});
    }
}

void HVStackView::layout()
{
    bool horizontal = m_orientation == kHVStackOrientationHorizontal;
    double extent = horizontal ? frame().width : frame().height;
    double leadInset = horizontal ? m_edgeInsets.left : m_edgeInsets.top;
    double trailInset = horizontal ? m_edgeInsets.right : m_edgeInsets.bottom;
    auto along = [&](HVView* view) { return horizontal ? naturalSize(view).width : naturalSize(view).height; };

    // The trailing group from the trailing edge inwards.
    std::vector<HVView*> trailing = visible(m_trailingViews);
    double trailEdge = extent - trailInset;
    double lastTrailStart = trailEdge;
    for (size_t i = 0; i < trailing.size(); ++i) {
        double length = along(trailing[i]);
        double end = i == 0 ? trailEdge : lastTrailStart - spacingAfter(trailing[i - 1]);
        lastTrailStart = end - length;
        placeView(trailing[i], lastTrailStart, length);
    }

    std::vector<HVView*> leading = visible(m_leadingViews);
    double position = leadInset;
    for (size_t i = 0; i < leading.size(); ++i) {
        if (i > 0) position += spacingAfter(leading[i - 1]);
        double length = along(leading[i]);
        bool last = i + 1 == leading.size();
        // Without flexing, the last leading view ends where the trailing group begins.
        if (last && !trailing.empty() && !m_shouldFlex) length = std::max(0.0, lastTrailStart - position);
        placeView(leading[i], position, length);
        position += length;
    }
}

void HVStackView::drawRect(HVGraphics& graphics, YRect)
{
    std::optional<HVColorValue> color = HVColor::isDarkTheme() ? m_backgroundColorDark : m_backgroundColorLight;
    if (color) graphics.fillRect(bounds(), *color);
}
