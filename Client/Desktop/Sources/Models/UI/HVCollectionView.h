#pragma once
// The grid role: items of one size in a flow, left to right and line by line (spacing 10 between
// items and between lines, as the flow layout's defaults), made by the data source for the
// visible lines only. Items that scroll out are given back and handed out again by their
// identifier; new ones come from the maker registered for the identifier. Clicks select an item
// (Command adds to the selection when multiple selection is allowed).

#include "Client/Desktop/Sources/Models/UI/HVCollectionViewDelegate.h"
#include "Client/Desktop/Sources/Models/UI/HVCollectionViewItem.h"
#include "Client/Desktop/Sources/Models/UI/HVColorValue.h"
#include "Client/Desktop/Sources/Models/UI/HVReusePool.h"
#include "Client/Desktop/Sources/Models/UI/HVScrollableView.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class HVCollectionView : public HVScrollableView {
    Y_DECLARE_CLASS_NAME()
public:
    using ItemMaker = std::function<YSmartPtr<HVCollectionViewItem>()>;
    using HVScrollableView::HVScrollableView;
    void* cast(YClassName name) const override;

    // Not retained.
    void setDataSource(HVCollectionViewDataSource* dataSource) { dataSource_ = dataSource; }
    void setDelegate(HVCollectionViewDelegate* delegate) { delegate_ = delegate; }
    HVCollectionViewDelegate* delegate() const { return delegate_; }
    HVCollectionViewDataSource* dataSource() const { return dataSource_; }
    // registerClass:forItemWithIdentifier:
    void registerItemMaker(const YString* identifier, ItemMaker maker);
    // A given-up item of that identifier, else a new one from its maker; null without a maker.
    YSmartPtr<HVCollectionViewItem> makeItemWithIdentifier(const YString* identifier);

    YSize itemSize() const { return itemSize_; }
    void setItemSize(YSize size);
    double minimumInteritemSpacing() const { return interitemSpacing_; }
    double minimumLineSpacing() const { return lineSpacing_; }
    void setSelectable(bool selectable) { selectable_ = selectable; }
    void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }
    // Filled behind the items; none by default.
    void setBackgroundColor(HVColorValue color);

    void reloadData();
    int64_t numberOfItems() const { return count_; }
    // The item shown at the index, null when it is not shown.
    HVCollectionViewItem* itemAtIndex(int64_t index) const;
    // Where the item goes: the flow's place, unless a subclass places its items otherwise.
    virtual YRect frameForItemAtIndex(int64_t index) const;
    // The flow's own place of the item.
    YRect flowFrameForItemAtIndex(int64_t index) const;
    int64_t indexOfItemAtPoint(YPoint point) const;
    size_t liveItemCount() const { return live_.size(); }
    size_t reusableItemCount() const { return pool_.size(); }

    const std::vector<int64_t>& selectionIndexes() const { return selection_; }
    void setSelectionIndexes(std::vector<int64_t> indexes);

    double contentHeight() const override;
    void mouseDown(const HVEvent& event) override;
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;
    bool acceptsFirstResponder() const override { return true; }

protected:
    void tile() override;

private:
    int64_t columns() const;
    int64_t lines() const;
    void giveBack(int64_t index);
    void selectByClick(int64_t index, bool extend);

    HVCollectionViewDataSource* dataSource_ = nullptr;
    HVCollectionViewDelegate* delegate_ = nullptr;
    std::map<std::string, ItemMaker> makers_;
    YSize itemSize_{100, 100};
    double interitemSpacing_ = 10;
    double lineSpacing_ = 10;
    bool selectable_ = true;
    bool allowsMultipleSelection_ = false;
    std::optional<HVColorValue> background_;
    int64_t count_ = 0;
    std::map<int64_t, YSmartPtr<HVCollectionViewItem>> live_;
    HVReusePool<HVCollectionViewItem> pool_;
    std::vector<int64_t> selection_;
};
