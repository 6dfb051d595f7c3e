#pragma once
// Lines up views in a row (left to right) or a column (top to bottom) inside a rectangle, in place
// of a constraint layout: each item has a required range of lengths along the axis and either a
// length it would like (given up first when the range of another item needs the room) or none,
// in which case it shares what is left with the other items without one. Across the axis an item
// fills the rectangle less its own margins, which may be negative to reach beyond the edge.
// Hidden views take no room. The layout keeps no view alive: its owner holds them as subviews.

#include "Client/Desktop/Sources/Models/UI/HVEdgeInsets.h"
#include "RizuDuvadudova/YRect.h"

#include <limits>
#include <optional>
#include <vector>

class HVView;

struct HVBoxItem {
    HVView* view = nullptr;
    double minLength = 0;
    double maxLength = std::numeric_limits<double>::infinity();
    // The length wanted; none: a filling item.
    std::optional<double> preferredLength;
    // Across the axis: from the top and the bottom edge (a row), or the left and right (a column).
    double crossStartMargin = 0;
    double crossEndMargin = 0;
};

enum class HVBoxAxis { Row, Column };

class HVBoxLayout {
public:
    explicit HVBoxLayout(HVBoxAxis axis = HVBoxAxis::Row) : axis_(axis) {}

    void setInsets(HVEdgeInsets insets) { insets_ = insets; }
    void setSpacing(double spacing) { spacing_ = spacing; }
    void clear() { items_.clear(); }
    void add(const HVBoxItem& item) { items_.push_back(item); }
    const std::vector<HVBoxItem>& items() const { return items_; }

    // The lengths along the axis the visible items get from that extent, in their order.
    std::vector<double> lengths(double extent) const;
    // Sets the frames of the visible items' views inside the rectangle (in their superview's points).
    void apply(YRect rect) const;

private:
    std::vector<const HVBoxItem*> visibleItems() const;

    HVBoxAxis axis_;
    HVEdgeInsets insets_;
    double spacing_ = 0;
    std::vector<HVBoxItem> items_;
};
