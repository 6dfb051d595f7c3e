/*
 * Lays out a row in two passes over the children. The first sums minimum and preferred widths and
 * counts the flexible children; the second hands out widths from those sums and moves x along. In
 * between, the sums decide whether children keep their widths, shrink toward their minimums or
 * spill past the edge. layoutBoxForObject reports the size of the same row to the object's own
 * layouter and needs a non-null object.
 */
#include "ZoduDideruz/GLToolkit/YGLLayouterQueue.h"

#include "ZoduDideruz/GLToolkit/YGLSprite.h"

#include "RizuDuvadudova/YArray.h"

#include <algorithm>

const YClassName YGLLayouterQueue::kClassName = "YGLLayouterQueue";

void* YGLLayouterQueue::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLLayouterBox::cast(name);
}

namespace {

YGLSceneObject* childAt(const YArray* children, uint64_t index)
{
    return YCastPtr<YGLSceneObject>(children->objectAtIndex(index));
}

} // namespace

void YGLLayouterQueue::add(Totals& totals, const YGLLayoutBox& box, double sign)
{
    // A flexible child adds only to the count, not to the widths; its share comes from what is
    // left over.
    if (box.flexibleWidth) {
        totals.flexible += sign > 0 ? 1 : -1;
        return;
    }
    double preferred = std::max(box.width, box.minimumWidth);
    // Without a minimum the child cannot shrink, so its preferred width counts as its minimum.
    // Width 80 with minimum 50 adds 80 and 50; width 30 with minimum 50 adds 50 to both.
    totals.minimum += sign * (box.minimumWidth > 0 ? box.minimumWidth : preferred);
    totals.preferred += sign * preferred;
}

double YGLLayouterQueue::childWidth(const YGLLayoutBox& box, bool overflow, double available, double flexWidth,
                                    Totals& totals) const
{
    // totals.minimum is a running sum here, so children must be visited in order. Earlier ones
    // grow back to full width first, one takes the rest, later ones stay at their minimum. With
    // 220 available and three children of width 100 and minimum 50, the sum starts at 150 and the
    // widths are 100, 70 and 50.
    if (overflow && box.minimumWidth > 0) {
        if (totals.minimum - box.minimumWidth + box.width < available) {
            totals.minimum += box.width - box.minimumWidth;
            return box.width;
        }
        double rest = available - totals.minimum + box.minimumWidth;
        totals.minimum = available;
        return rest;
    }
    return box.flexibleWidth ? flexWidth : box.width;
}

double YGLLayouterQueue::childY(double height, double availableHeight) const
{
    // y grows upward. With 70 available above a bottom margin of 10, a child 30 high sits at 30
    // when centred, at 50 for alignment 4 and at 10 otherwise.
    if (alignment == 0) return bottomMargin + (availableHeight - height) / 2;
    if (alignment == 4) return bottomMargin + availableHeight - height;
    return bottomMargin;
}

void YGLLayouterQueue::layoutChildren(YGLSceneObject* object)
{
    // Reset before the early return, so an old overflow does not linger.
    overflowed = false;
    YGLSprite* owner = YCastPtr<YGLSprite>(object);
    YSmartPtr<YArray> children = object ? object->children() : nullptr;
    if (!owner || !children) return;
    const uint64_t count = children->count();
    const double s = spacing;

    Totals totals;
    bool first = true;
    for (uint64_t i = 0; i < count; ++i) {
        YGLSceneObject* child = childAt(children.get(), i);
        if (!child || !child->isVisible()) continue;
        add(totals, child->cachedLayoutBox(), 1);
        if (!first) {
            totals.minimum += s;
            totals.preferred += s;
        }
        first = false;
    }

    YRect frame = owner->frame();
    double availableWidth = frame.width - (leftMargin + rightMargin);
    double availableHeight = frame.height - (bottomMargin + topMargin);
    bool overflow = totals.preferred > availableWidth;
    // Four children of width 100 and minimum 60, no spacing, in 200: the minimums need 240. An
    // overflow item 40 wide leaves 160, and dropping two children brings the sum to 120. The first
    // two then get 100 and 60, and the others end past 160.
    if (overflow && totals.minimum > availableWidth) {
        double width = 0, height = 0, depth = 0;
        object->overflowItemSize(width, height, depth);
        availableWidth -= width;
        overflowed = true;
        // Counts down with an unsigned index: the test comes before the decrement, so index 0 is
        // visited and the loop ends without wrapping.
        for (uint64_t i = count; i-- > 0;) {
            YGLSceneObject* child = childAt(children.get(), i);
            if (child && child->isVisible()) add(totals, child->cachedLayoutBox(), -1);
            if (i != count - 1) {
                totals.minimum -= s;
                totals.preferred -= s;
            }
            if (totals.minimum <= availableWidth) break;
        }
        // The children still counted may now fit at their preferred widths, in which case no
        // shrinking is needed.
        overflow = totals.preferred > availableWidth;
    }
    // The preferred sum already includes the gaps. With 300 available, 180 taken and two flexible
    // children, each gets 60.
    double flexWidth =
        totals.flexible > 0 ? std::max(0.0, (availableWidth - totals.preferred) / double(totals.flexible)) : 0;

    double x = leftMargin;
    first = true;
    for (uint64_t i = 0; i < count; ++i) {
        YSmartPtr<YGLSprite> child = spriteChildAt(children.get(), i);
        if (!child || !child->isVisible()) continue;
        if (!first) x += s;
        first = false;
        YGLLayoutBox box = child->cachedLayoutBox();
        double left = x;
        double width = childWidth(box, overflow, availableWidth, flexWidth, totals);
        double height = box.flexibleHeight ? availableHeight : box.height;
        double y = childY(height, availableHeight);
        // Moves on even for a child that is then hidden, so those after it do not slip into its
        // place.
        x += width;
        if (x > availableWidth + leftMargin && hidesOverflow) {
            child->setShownByLayout(false);
            continue;
        }
        child->setFrame(YMakeTruncatedRect(left, y, width, height));
        // Shows a child again that an earlier, narrower layout had hidden.
        child->setShownByLayout(true);
    }
}

YGLLayoutBox YGLLayouterQueue::layoutBoxForObject(YGLSceneObject* object)
{
    YGLLayoutBox result = flexibleBoxOf(object);
    YSmartPtr<YArray> children = object->children();
    bool first = true;
    for (uint64_t i = 0; children && i < children->count(); ++i) {
        YGLSceneObject* child = childAt(children.get(), i);
        if (!child || !child->isVisible()) continue;
        YGLLayoutBox box = child->cachedLayoutBox();
        double width = box.width + (first ? 0.0 : double(spacing));
        first = false;
        result.flexibleWidth = result.flexibleWidth || box.flexibleWidth;
        result.flexibleHeight = result.flexibleHeight || box.flexibleHeight;
        result.minimumWidth += box.minimumWidth > 0 ? box.minimumWidth : width;
        result.minimumHeight = std::max(result.minimumHeight, box.minimumHeight);
        result.width += width;
        result.height = std::max(result.height, box.height);
    }
    // Limits apply to the content before margins: 90 wide with a maximum of 80 and margins of 10
    // each side gives 100.
    clampToSizeLimits(object, result);
    result.width += leftMargin + rightMargin;
    result.minimumWidth += leftMargin + rightMargin;
    result.height += bottomMargin + topMargin;
    result.minimumHeight += bottomMargin + topMargin;
    return result;
}
