#pragma once
// The ordered check list of the settings sheet: the rows are the pairs [name, enabled] that the
// settings object holds under one key, each a check box. A click on a box turns its flag over;
// the up/down control and a drag within the table move a row. Every change writes the whole
// array back under the key; the controller keeps no copy and asks for it afresh every time.
//
// A drag carries the dragged row's index as a binary property list under the sheet's private
// type, and a drop is taken only from the same table and only between rows.

#include "Client/Desktop/Sources/Models/UI/HVSegmentedControl.h"
#include "Client/Desktop/Sources/Models/UI/HVTableView.h"
#include "Engine/ServerList/HVSettingsModel.h"
#include "RizuDuvadudova/YArray.h"

class HVServerSettingsMultiselectController : public YObject,
                                              public HVTableViewDataSource,
                                              public HVTableViewDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr const char* kRowDragType = "application/com.ymbrel.halvane";

    HVServerSettingsMultiselectController(HVSettingsModel* settingsModel, const YString* itemID, HVTableView* tableView,
                                          HVSegmentedControl* upDownControl);
    ~HVServerSettingsMultiselectController() override;
    void* cast(YClassName name) const override;

    // The check boxes of a disabled item do not take clicks.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // The value under the key as a mutable array of pairs; empty when it is none.
    YSmartPtr<YMutableArray> itemValues() const;

    int64_t numberOfRowsInTableView(HVTableView* tableView) override;
    YSmartPtr<HVView> tableViewViewForTableColumnRow(HVTableView* tableView, HVTableColumn* column, int64_t row) override;
    // A click on the row's check box.
    void tableViewSetObjectValue(int64_t row);
    void tableViewSelectionDidChange(HVTableView* tableView) override;
    void upDownControlAction(HVSegmentedControl* sender);
    bool tableViewWriteRowsWithIndexesToPasteboard(HVTableView* tableView, const std::vector<int64_t>& rows,
                                                   HVDragPasteboard* pasteboard) override;
    uint64_t tableViewValidateDrop(HVTableView* tableView, const HVDraggingInfo& info, int64_t row,
                                   HVTableViewDropOperation operation) override;
    bool tableViewAcceptDrop(HVTableView* tableView, const HVDraggingInfo& info, int64_t row,
                             HVTableViewDropOperation operation) override;

private:
    void writeBack(YArray* values);
    // The dragged row of a drop from this table, -1 for anything else.
    int64_t draggedRow(const HVDraggingInfo& info) const;

    YSmartPtr<HVSettingsModel> m_settingsModel;
    YSmartPtr<YString> m_itemID;
    YSmartPtr<HVTableView> m_tableView;
    YSmartPtr<HVSegmentedControl> m_upDownSelector;
    bool m_enabled = true;
};
