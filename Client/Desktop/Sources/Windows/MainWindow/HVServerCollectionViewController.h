#pragma once
// The grid mode of the server list: one 190 by 194 tile per cell record of the parent, in a
// scrolling collection view. It holds no data of its own; the selection is rebuilt from the
// records' "isselected" flags on each reload, and every user action (open, delete, rename,
// select, drag, context menu) goes up to the parent. Main thread only.

#include "Client/Desktop/Sources/Windows/MainWindow/HVServerCollectionViewDelegates.h"
#include "Client/Desktop/Sources/Models/UI/HVCollectionViewDelegate.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YObject.h"

#include <vector>

class HVDispatcher;
class HVDragPasteboard;
class HVSLCollectionView;
class HVServerListViewController;
class HVView;

class HVServerCollectionViewController : public YObject,
                                         public HVCollectionViewDataSource,
                                         public HVCollectionViewDelegate,
                                         public HVServerCollectionViewDelegate,
                                         public HVServerCollectionItemDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    // The selection's entries come from the dispatcher's server list (null: the shared
    // dispatcher's of the moment).
    explicit HVServerCollectionViewController(HVDispatcher* dispatcher = nullptr);
    ~HVServerCollectionViewController() override;
    void* cast(YClassName name) const override;

    // The collection view, made on first use.
    HVView* view();
    HVSLCollectionView* collectionView() const { return m_collectionView; }
    void setParentController(HVServerListViewController* parent) { m_parentController = parent; }
    HVServerListViewController* parentController() const { return m_parentController; }

    void reloadData();
    void reloadSelectionAndScrollToFirstSelected(bool scroll);
    void resizeIfNeeded();
    void deselectAll();
    // Names are edited in place in the grid.
    void renameCurrentServer() {}
    YSmartPtr<YArray> selectedServerUIDs() const;
    int64_t selectedServersCount() const;
    YSmartPtr<YArray> selectedServersSettings() const;
    void cleanup();
    // Writes the "application/hvservers" payload of the tiles; false from a scanner that is no
    // stored group.
    bool writeItemsToPasteboard(const std::vector<int64_t>& indexes, HVDragPasteboard* pasteboard);

    int64_t collectionViewNumberOfItems(HVCollectionView* view) override;
    YSmartPtr<HVCollectionViewItem> collectionViewItemForIndex(HVCollectionView* view, int64_t index) override;
    void collectionViewDidSelectItems(HVCollectionView* view, const std::vector<int64_t>& indexes) override;
    void collectionViewDidDeselectItems(HVCollectionView* view, const std::vector<int64_t>& indexes) override;

    void collectionViewDefaultAction(HVSLCollectionView* view) override;
    void collectionViewDeleteAction(HVSLCollectionView* view) override;
    bool collectionViewCanDelete(HVSLCollectionView* view) override;
    bool collectionViewCanDrag(HVSLCollectionView* view) override;
    YSmartPtr<HVMenu> collectionViewContextMenu(HVSLCollectionView* view) override;

    void itemViewDoubleClickAction(HVServerCollectionItem* item) override;
    void itemViewMatchedAction(HVServerCollectionItem* item) override;
    void itemViewSettingsAction(HVServerCollectionItem* item) override;
    void itemViewNameEdited(HVServerCollectionItem* item, const YString* name) override;

private:
    YSmartPtr<HVDispatcher> dispatcher() const;
    YArray* records() const;
    YDictionary* recordAt(int64_t index) const;
    YSmartPtr<YString> uidOf(HVServerCollectionItem* item) const;
    void selectionChanged();

    YSmartPtr<HVDispatcher> m_dispatcher;
    YSmartPtr<HVSLCollectionView> m_collectionView;
    HVServerListViewController* m_parentController = nullptr;
    // Set while the selection is rebuilt from the records, so it is not reported back.
    bool m_isReloading = false;
};
