/*
 * Turns the visible items' ranges and wishes into lengths, and the lengths into frames. lengths()
 * clamps the wanted lengths, shares the remaining room among the fillers, then lets the wanted
 * items give or take whatever still keeps the sum from matching the room. apply() uses those
 * lengths by index, so both must walk the same visibleItems() order, and no view may be hidden or
 * shown in between.
 */
#include "Client/Desktop/Sources/Models/UI/HVBoxLayout.h"

#include "Client/Desktop/Sources/Models/UI/HVView.h"

#include <algorithm>

namespace {

double clampLength(double value, const HVBoxItem& item)
{
    // The minimum is applied last, so it wins over a smaller maximum.
    return std::max(item.minLength, std::min(value, item.maxLength));
}

// Gives the filling items an equal share of the room, each within its range: an item that its
// range stops is set, and the others share again what it left.
void shareAmongFillers(const std::vector<const HVBoxItem*>& items, std::vector<double>* lengths, double room)
{
    std::vector<size_t> open;
    for (size_t i = 0; i < items.size(); ++i)
        if (!items[i]->preferredLength) open.push_back(i);
    while (!open.empty()) {
        // The share is fixed for the whole round, while `room` shrinks as items are stopped. With
        // room 300 and two fillers, the first at most 50, the share is 150; the first is set to 50
        // and the second gets 250 in the next round.
        double share = room / static_cast<double>(open.size());
        std::vector<size_t> still;
        for (size_t i : open) {
            double length = clampLength(share, *items[i]);
            // Comparing exactly is fine here: the clamp returns the share itself unless a bound
            // replaces it.
            if (length != share) {
                (*lengths)[i] = length;
                room -= length;
            } else {
                still.push_back(i);
            }
        }
        // No item was stopped, so the share is final. Any other round closes at least one item,
        // which is why the loop ends.
        if (still.size() == open.size()) {
            for (size_t i : open) (*lengths)[i] = std::max(0.0, share);
            return;
        }
        open = still;
    }
}

// Moves the items that wanted a length towards the ends of their ranges, the last first, until
// the lengths add up to the room or no range allows more.
void settleWanted(const std::vector<const HVBoxItem*>& items, std::vector<double>* lengths, double room)
{
    double total = 0;
    for (double length : *lengths) total += length;
    // Positive when items must shrink, negative when they must grow. Lengths 500, 0 and 600 in a
    // room of 1000 give 100: the filler is skipped, the 0-wide divider can't move, and the first
    // goes down to 400.
    double excess = total - room;
    for (size_t n = items.size(); n-- > 0 && excess != 0;) {
        if (!items[n]->preferredLength) continue;
        double& length = (*lengths)[n];
        double target = clampLength(length - excess, *items[n]);
        excess -= length - target;
        length = target;
    }
}

} // namespace

std::vector<const HVBoxItem*> HVBoxLayout::visibleItems() const
{
    std::vector<const HVBoxItem*> shown;
    for (const HVBoxItem& item : items_)
        if (item.view && !item.view->isHidden()) shown.push_back(&item);
    return shown;
}

std::vector<double> HVBoxLayout::lengths(double extent) const
{
    std::vector<const HVBoxItem*> items = visibleItems();
    std::vector<double> result(items.size(), 0.0);
    if (items.empty()) return result;
    bool row = axis_ == HVBoxAxis::Row;
    // Extent 300 with 30 of insets and three items 8 apart leaves 254. The result may be negative;
    // the items then keep their minimums and reach past the extent.
    double room = extent - (row ? insets_.left + insets_.right : insets_.top + insets_.bottom) -
                  spacing_ * static_cast<double>(items.size() - 1);
    double wanted = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i]->preferredLength) continue;
        result[i] = clampLength(*items[i]->preferredLength, *items[i]);
        wanted += result[i];
    }
    shareAmongFillers(items, &result, room - wanted);
    settleWanted(items, &result, room);
    return result;
}

void HVBoxLayout::apply(YRect rect) const
{
    std::vector<const HVBoxItem*> items = visibleItems();
    bool row = axis_ == HVBoxAxis::Row;
    std::vector<double> sizes = lengths(row ? rect.width : rect.height);
    // The y axis points up, so a column starts at the top edge and works down.
    double position = row ? rect.x + insets_.left : rect.y + rect.height - insets_.top;
    for (size_t i = 0; i < items.size(); ++i) {
        const HVBoxItem& item = *items[i];
        if (row) {
            double bottom = rect.y + insets_.bottom + item.crossEndMargin;
            // A negative margin moves the edge outwards: -1 on the start side makes a row's item
            // one point taller.
            double top = rect.y + rect.height - insets_.top - item.crossStartMargin;
            item.view->setFrame(YRect{position, bottom, sizes[i], top - bottom});
            position += sizes[i] + spacing_;
        } else {
            double left = rect.x + insets_.left + item.crossStartMargin;
            double right = rect.x + rect.width - insets_.right - item.crossEndMargin;
            // A frame is given by its bottom edge, so the length comes off before the frame is set
            // and the spacing after.
            position -= sizes[i];
            item.view->setFrame(YRect{left, position, right - left, sizes[i]});
            position -= spacing_;
        }
    }
}
