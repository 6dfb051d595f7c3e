#pragma once
// What a grid asks of its data source and tells its delegate, under AppKit's names (one section,
// items by index).

#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <vector>

class HVCollectionView;
class HVCollectionViewItem;

class HVCollectionViewDataSource {
public:
    virtual ~HVCollectionViewDataSource() = default;
    // collectionView:numberOfItemsInSection:
    virtual int64_t collectionViewNumberOfItems(HVCollectionView* collectionView) = 0;
    // collectionView:itemForRepresentedObjectAtIndexPath: made or reused through
    // makeItemWithIdentifier.
    virtual YSmartPtr<HVCollectionViewItem> collectionViewItemForIndex(HVCollectionView* collectionView, int64_t index) = 0;
};

class HVCollectionViewDelegate {
public:
    virtual ~HVCollectionViewDelegate() = default;
    // collectionView:didSelectItemsAtIndexPaths: and collectionView:didDeselectItemsAtIndexPaths:
    virtual void collectionViewDidSelectItems(HVCollectionView*, const std::vector<int64_t>& indexes) { (void)indexes; }
    virtual void collectionViewDidDeselectItems(HVCollectionView*, const std::vector<int64_t>& indexes) { (void)indexes; }
};
