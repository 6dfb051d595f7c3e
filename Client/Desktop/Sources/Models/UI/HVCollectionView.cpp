/*
 * Shows equally large items in lines that wrap at the view's width, and keeps live only those on
 * lines the scrolled view touches. tile() asks the data source for missing items and passes the
 * ones out of sight to giveBack(), which puts them in a pool that makeItemWithIdentifier() empties
 * before it makes new ones. The selection is a list of indexes, not of items, so it outlasts an
 * item's view. It must stay sorted and free of duplicates, as the binary searches and set
 * differences rely on that.
 */
#include "Client/Desktop/Sources/Models/UI/HVCollectionView.h"

#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

#include <algorithm>
#include <cmath>

const YClassName HVCollectionView::kClassName = "HVCollectionView";

void* HVCollectionView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVScrollableView::cast(name);
}

void HVCollectionView::registerItemMaker(const YString* identifier, ItemMaker maker)
{
    if (identifier && identifier->UTF8String()) makers_[identifier->UTF8String()] = std::move(maker);
}

YSmartPtr<HVCollectionViewItem> HVCollectionView::makeItemWithIdentifier(const YString* identifier)
{
    if (YSmartPtr<HVCollectionViewItem> reused = pool_.take(identifier)) return reused;
    if (!identifier || !identifier->UTF8String()) return nullptr;
    auto maker = makers_.find(identifier->UTF8String());
    if (maker == makers_.end() || !maker->second) return nullptr;
    YSmartPtr<HVCollectionViewItem> item = maker->second();
    // giveBack() files the item under this identifier, which is how a later request for the same
    // one finds it.
    if (item) item->setIdentifier(identifier);
    return item;
}

void HVCollectionView::setItemSize(YSize size)
{
    // At least one point each way, so that without spacing the divisions in columns() and tile()
    // don't divide by zero.
    itemSize_ = YSize{std::max(1.0, size.width), std::max(1.0, size.height)};
    setNeedsLayout();
}

void HVCollectionView::setBackgroundColor(HVColorValue color)
{
    background_ = color;
    setNeedsDisplay();
}

int64_t HVCollectionView::columns() const
{
    // A line of n items has n - 1 gaps, so one gap is added to the width: 320 wide with items of
    // 100 and gaps of 10 gives 330 / 110 = 3. A view narrower than one item still gets one column.
    double fit = std::floor((frame().width + interitemSpacing_) / (itemSize_.width + interitemSpacing_));
    return std::max<int64_t>(1, static_cast<int64_t>(fit));
}

// Rounds up: 7 items in 3 columns take (7 + 2) / 3 = 3 lines.
int64_t HVCollectionView::lines() const { return (count_ + columns() - 1) / columns(); }

double HVCollectionView::contentHeight() const
{
    // No spacing follows the last line: 3 lines of 50, 10 apart, make 170.
    int64_t n = lines();
    return n == 0 ? 0 : double(n) * itemSize_.height + double(n - 1) * lineSpacing_;
}

YRect HVCollectionView::frameForItemAtIndex(int64_t index) const
{
    return flowFrameForItemAtIndex(index);
}

YRect HVCollectionView::flowFrameForItemAtIndex(int64_t index) const
{
    if (index < 0 || index >= count_) return YRect{};
    int64_t column = index % columns();
    int64_t line = index / columns();
    return viewRectForContent(double(column) * (itemSize_.width + interitemSpacing_),
                              double(line) * (itemSize_.height + lineSpacing_), itemSize_.width, itemSize_.height);
}

int64_t HVCollectionView::indexOfItemAtPoint(YPoint point) const
{
    // Only live items are searched, so a point over a place without one gives -1. The far edges
    // don't count, so items that touch don't both claim a point.
    for (const auto& entry : live_) {
        YRect frame = frameForItemAtIndex(entry.first);
        if (point.x >= frame.x && point.x < frame.x + frame.width && point.y >= frame.y && point.y < frame.y + frame.height)
            return entry.first;
    }
    return -1;
}

HVCollectionViewItem* HVCollectionView::itemAtIndex(int64_t index) const
{
    auto found = live_.find(index);
    return found == live_.end() ? nullptr : found->second.get();
}

void HVCollectionView::giveBack(int64_t index)
{
    auto found = live_.find(index);
    if (found == live_.end()) return;
    // Moved out before the entry is erased, which would otherwise drop the map's reference while
    // the item is still needed.
    YSmartPtr<HVCollectionViewItem> item = std::move(found->second);
    live_.erase(found);
    if (item->view()) item->view()->removeFromSuperview();
    // Cleared so that the item doesn't come back from the pool looking selected at another index.
    item->setSelected(false);
    // Arguments are evaluated in no fixed order, so reading the identifier through `item` in the
    // call below could meet a pointer that was already moved from.
    HVCollectionViewItem* given = item.get();
    pool_.put(std::move(item), given->identifier());
}

void HVCollectionView::reloadData()
{
    YSmartPtr<HVCollectionView> keep(this);
    // The indexes are copied because giveBack() erases from live_, which would break a loop
    // running over it.
    std::vector<int64_t> shown;
    for (const auto& entry : live_) shown.push_back(entry.first);
    for (int64_t index : shown) giveBack(index);
    count_ = dataSource_ ? std::max<int64_t>(0, dataSource_->collectionViewNumberOfItems(this)) : 0;
    // The selection survives a reload by position; only indexes past the new count go, and the
    // order is kept.
    selection_.erase(std::remove_if(selection_.begin(), selection_.end(), [this](int64_t i) { return i >= count_; }),
                     selection_.end());
    HVScrollableView::layout();
    setNeedsDisplay();
}

void HVCollectionView::tile()
{
    double top = scrollOffset();
    double pitch = itemSize_.height + lineSpacing_;
    // With a pitch of 60, an offset of 130 and a height of 100, the lines run from 2 up to but not
    // including 4; in 3 columns those are the indexes 6 to 11, cut at the count. An offset above
    // the top gives a negative line, which the next steps raise to 0.
    int64_t firstLine = static_cast<int64_t>(std::floor(top / pitch));
    int64_t endLine = std::min(lines(), static_cast<int64_t>(std::ceil((top + frame().height) / pitch)));
    int64_t first = std::max<int64_t>(0, firstLine * columns());
    int64_t end = std::min(count_, std::max<int64_t>(0, endLine) * columns());
    std::vector<int64_t> gone;
    for (const auto& entry : live_)
        if (entry.first < first || entry.first >= end) gone.push_back(entry.first);
    // Done before new items are asked for, so the ones just scrolled away can be reused at once.
    for (int64_t index : gone) giveBack(index);
    for (int64_t index = first; index < end && dataSource_; ++index) {
        if (live_.count(index)) continue;
        YSmartPtr<HVCollectionViewItem> item = dataSource_->collectionViewItemForIndex(this, index);
        // Such an index stays out of live_ and is asked for again at the next pass; the frame loop
        // below counts on each live item having a view.
        if (!item || !item->view()) continue;
        addSubview(item->view());
        item->setSelected(std::binary_search(selection_.begin(), selection_.end(), index));
        live_[index] = item;
    }
    // Items that were already live are placed again too, since scrolling or a new width moves
    // them.
    for (const auto& entry : live_) entry.second->view()->setFrame(frameForItemAtIndex(entry.first));
}

void HVCollectionView::setSelectionIndexes(std::vector<int64_t> indexes)
{
    // With a count of 4, {5, 2, 5, -1} becomes {2}. The sort has to come first, as std::unique
    // only drops equal neighbours.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    indexes.erase(std::remove_if(indexes.begin(), indexes.end(), [this](int64_t i) { return i < 0 || i >= count_; }),
                  indexes.end());
    selection_ = std::move(indexes);
    for (const auto& entry : live_)
        entry.second->setSelected(std::binary_search(selection_.begin(), selection_.end(), entry.first));
    setNeedsDisplay();
}

void HVCollectionView::selectByClick(int64_t index, bool extend)
{
    std::vector<int64_t> before = selection_;
    std::vector<int64_t> after = extend ? before : std::vector<int64_t>{};
    // A click without `extend` starts from nothing, so an index of -1 clears the selection. The
    // index may be appended out of order because setSelectionIndexes() sorts.
    if (index >= 0 && !std::binary_search(after.begin(), after.end(), index)) after.push_back(index);
    setSelectionIndexes(after);
    std::vector<int64_t> deselected, selected;
    // Only real changes are reported: with 1 and 3 selected, a plain click on 3 reports 1 as
    // deselected and nothing as selected. The delegate hears of these from here, not from
    // setSelectionIndexes().
    std::set_difference(before.begin(), before.end(), selection_.begin(), selection_.end(), std::back_inserter(deselected));
    std::set_difference(selection_.begin(), selection_.end(), before.begin(), before.end(), std::back_inserter(selected));
    if (!delegate_) return;
    if (!deselected.empty()) delegate_->collectionViewDidDeselectItems(this, deselected);
    if (!selected.empty()) delegate_->collectionViewDidSelectItems(this, selected);
}

void HVCollectionView::mouseDown(const HVEvent& event)
{
    // The delegate may let go of this view while it handles the selection.
    YSmartPtr<HVCollectionView> keep(this);
    if (HVUIWindow* owner = window()) owner->makeFirstResponder(this);
    if (!selectable_) return;
    int64_t index = indexOfItemAtPoint(convertPointFromWindow(event.locationInWindow));
    // A click beside the items never extends, so it clears the selection even with the modifier
    // held.
    selectByClick(index, allowsMultipleSelection_ && (event.modifierFlags & kHVEventModifierSelectionToggle) && index >= 0);
}

void HVCollectionView::drawRect(HVGraphics& graphics, YRect)
{
    if (background_) graphics.fillRect(bounds(), *background_);
}
