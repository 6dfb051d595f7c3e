#pragma once
// The sidebar, the left pane of the main window: the cloud account, quick-connect and Nearby
// items above a tree of the server list's scanners under one section "STORED" (All Computers and
// the user's groups, in the list's order, each with its count). At most one thing is selected,
// a fixed item or a scanner row; every choice reaches the delegate as an item UID ("CLOUD_MAIN",
// "QC", the Nearby scanner's UID or a scanner's UID). The sidebar renames groups in place, hands
// delete, refresh and logout of the selected scanner to the main-window logic, offers the
// context menus, shows the cloud sign-in state and the Nearby scan mode, reorders groups by
// dragging them and files dragged computers into the group they are dropped on. Main thread only.

#include "Client/Desktop/Sources/Models/UI/HVOutlineViewDelegate.h"
#include "Client/Desktop/Sources/Models/UI/HVTableViewDelegate.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVSBCloudItem.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVSBNearbyItem.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVSBQuickConnectItem.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVScannerListGroupView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVScannerListView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVSidebarView.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YString.h"

#include <map>
#include <set>
#include <string>

class HVDispatcher;
class HVNetScanner;
class HVSBTreeItemView;
class HVNetScannerView;
class HVServerList;
class HVServerListView;

class HVSidebarControllerDelegate {
public:
    virtual ~HVSidebarControllerDelegate() = default;
    // The view model whose scanner views the sidebar shows; null for none.
    virtual HVServerListView* serverListView() = 0;
    virtual void sidebarDidSelectItem(const YString* itemUid) = 0;
};

class HVSidebarViewController : public HVResponder,
                                public HVScannerListViewDelegate,
                                public HVScannerListGroupViewDelegate,
                                public HVSBFixedItemDelegate,
                                public HVOutlineViewDataSource,
                                public HVOutlineViewDelegate,
                                public HVTableViewDelegate,
                                public HVTextFieldDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr const char* kCloudItemUID = "CLOUD_MAIN";
    static constexpr const char* kQuickConnectItemUID = "QC";
    static constexpr const char* kSelectCloudUID = "__sidebar_item_uid_cloud__";
    static constexpr const char* kSelectQuickConnectUID = "__sidebar_item_uid_qc__";
    static constexpr double kRowHeight = 22;

    // The sidebar shows the groups of the dispatcher's server list (null: the shared
    // dispatcher's).
    explicit HVSidebarViewController(HVDispatcher* dispatcher = nullptr);
    ~HVSidebarViewController() override;
    void* cast(YClassName name) const override;

    // Not retained.
    void setDelegate(HVSidebarControllerDelegate* delegate) { m_delegate = delegate; }
    HVSidebarControllerDelegate* delegate() const { return m_delegate; }
    // The root view, built on first use.
    HVSidebarView* view();
    void cleanup();

    void reloadScannerList();
    void selectItem(const YString* uid);
    void selectScanner(HVNetScanner* scanner, bool scrollToIt);
    YSmartPtr<HVNetScanner> selectedScanner() const { return m_selectedScanner; }
    YSmartPtr<YString> selectedScannerUID() const;
    void selectFixedItem(int64_t index);
    int64_t selectedFixedItem() const { return m_selectedFixedItem; }
    void selectCloudControl() { selectFixedItem(0); }
    void updateCellForScannerView(HVNetScannerView* scannerView);
    void updateCloudControl(int32_t cloudState);
    void updateNearbyControl();
    void addCategoryAction();

    // The fixed items' actions and those of their menus.
    void cloudItemAction();
    void qcItemAction();
    void nearbyItemAction();
    void cloudLogoutAction();
    void refreshStartAction();
    void refreshStopAction();
    void useLANAction();

    // Queries of the tree.
    YSmartPtr<YMutableDictionary> cellDataForScannerView(HVNetScannerView* scannerView);
    static YSmartPtr<YString> localizedGroupName(int32_t group);
    int32_t groupForScanner(const HVNetScanner* scanner) const { return scanner ? 0 : -1; }
    int64_t indexForScanner(const HVNetScanner* scanner) const;
    YDictionary* itemForScanner(const HVNetScanner* scanner) const;
    bool isItemLastInGroup(const YDictionary* item) const;
    bool canRenameScanner(const HVNetScanner* scanner) const;
    bool canRemoveScanner(const HVNetScanner* scanner) const;

    HVSBCloudItem* cloudItem() const { return m_cloudItem; }
    HVSBQuickConnectItem* qcItem() const { return m_qcItem; }
    HVSBNearbyItem* nearbyItem() const { return m_nearbyItem; }
    HVScannerListView* outlineView() const { return m_outlineView; }
    YArray* cellData() const { return m_cellData; }
    YArray* groupCellData() const { return m_groupCellData; }
    // The title field registered for the scanner UID, null for none.
    HVTextField* titleTextField(const YString* scannerUid) const;

    // HVResponder: the menu actions of the fixed items.
    bool performAction(std::string_view selector, YObject* sender) override;
    bool validateAction(std::string_view selector, bool* enabled) const override;

    // HVScannerListViewDelegate
    void scannerListRenameAction(HVScannerListView* sender) override;
    bool scannerListCanRename(HVScannerListView*) override
    {
        return canRenameScanner(m_selectedScanner.get());
    }
    void scannerListDeleteAction(HVScannerListView* sender) override;
    void scannerListRefreshAction(HVScannerListView* sender) override;
    void scannerListLogoutAction(HVScannerListView* sender) override;
    bool scannerListCanDelete(HVScannerListView* sender) override;
    bool scannerListShouldLogoutFromCloud(HVScannerListView* sender) override;
    YSmartPtr<HVMenu> scannerListContextMenu(HVScannerListView* sender) override;
    bool scannerListArrowUp() override;
    bool scannerListArrowDown() override;

    // HVScannerListGroupViewDelegate
    bool groupViewIsExpanded(HVScannerListGroupView* view) override;
    void groupViewCollapseAction(HVScannerListGroupView* view) override;
    void groupViewExpandAction(HVScannerListGroupView* view) override;

    // HVSBFixedItemDelegate
    YSmartPtr<HVMenu> contextMenuForItem(HVSBFixedItem* item) override;

    // The outline's data source, with the drags of its rows and the drops onto it.
    int64_t outlineViewNumberOfChildrenOfItem(HVOutlineView* outline, YObject* item) override;
    YSmartPtr<YObject> outlineViewChildOfItem(HVOutlineView* outline, int64_t index, YObject* item) override;
    bool outlineViewIsItemExpandable(HVOutlineView* outline, YObject* item) override;
    bool outlineViewWriteItemsToPasteboard(HVOutlineView* outline, const YArray* items,
                                           HVDragPasteboard* pasteboard) override;
    uint64_t outlineViewValidateDrop(HVOutlineView* outline, const HVDraggingInfo& info, YObject* item,
                                     int64_t childIndex) override;
    bool outlineViewAcceptDrop(HVOutlineView* outline, const HVDraggingInfo& info, YObject* item,
                               int64_t childIndex) override;

    // The outline's delegate.
    YSmartPtr<HVView> outlineViewViewForTableColumnItem(HVOutlineView* outline, HVTableColumn* column,
                                                        YObject* item) override;
    YSmartPtr<HVTableRowView> outlineViewRowViewForItem(HVOutlineView* outline, YObject* item) override;
    double outlineViewHeightOfRowByItem(HVOutlineView*, YObject*) override { return kRowHeight; }
    bool outlineViewShouldExpandItem(HVOutlineView* outline, YObject* item) override;
    bool outlineViewShouldCollapseItem(HVOutlineView* outline, YObject* item) override;
    void outlineViewSelectionDidChange(HVOutlineView* outline) override;
    // The table's proposal: never a section row, never nothing.
    bool tableViewSelectionIndexesForProposedSelection(HVTableView* table,
                                                       std::vector<int64_t>* rows) override;

    // The title fields' delegate: the edited name is stored and the group saved.
    void controlTextDidEndEditing(HVTextField* field) override;

private:
    void loadView();
    void buildOutline();
    static bool isSection(const YObject* item);
    YDictionary* rowAt(int64_t row) const;
    void fillScannerCell(HVSBTreeItemView* view, YDictionary* row);
    void selectRow(int64_t row, bool scrollToIt);
    void unselectFixedItems();
    void appearanceChanged();
    YSmartPtr<HVMenu> cloudItemMenu();
    YSmartPtr<HVMenu> nearbyItemMenu();
    YSmartPtr<YString> cloudSublabel(int32_t cloudState, const YString* email) const;
    // The nearby scanner also scans the LAN (not only mDNS).
    static bool usesLAN(HVNetScanner* nearby);
    // The drops, by their payload.
    uint64_t validateServersDrop(const HVDraggingInfo& info, YDictionary* row);
    uint64_t validateScannerDrop(const HVDraggingInfo& info, YDictionary* section, int64_t childIndex);
    bool acceptScannerDrop(const HVDraggingInfo& info, YDictionary* section, int64_t childIndex);
    bool acceptServersDrop(const HVDraggingInfo& info, YDictionary* row);

    YSmartPtr<HVServerList> m_serverList;
    YSmartPtr<YMutableArray> m_fixedItems = YMutableArray::array();
    int64_t m_selectedFixedItem = -1;
    YSmartPtr<HVSBCloudItem> m_cloudItem;
    YSmartPtr<HVSBQuickConnectItem> m_qcItem;
    YSmartPtr<HVSBNearbyItem> m_nearbyItem;
    YSmartPtr<HVScannerListView> m_outlineView;
    YSmartPtr<YMutableArray> m_cellData = YMutableArray::array();
    YSmartPtr<YMutableArray> m_groupCellData = YMutableArray::array();
    YSmartPtr<HVNetScanner> m_selectedScanner;
    std::set<int64_t> m_expandedGroups;
    bool m_restoringExpandingState = false;
    std::map<std::string, YSmartPtr<HVTextField>> m_titleTextFields;
    HVSidebarControllerDelegate* m_delegate = nullptr;
    YSmartPtr<HVSidebarView> m_view;
    // Set while the tree is rebuilt: the selection it drops is nobody's choice.
    bool m_reloading = false;
    int64_t m_appearanceObserver = 0;
};
