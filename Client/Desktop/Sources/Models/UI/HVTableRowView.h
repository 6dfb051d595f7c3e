#pragma once
// The view behind one row of a table: it spans the row's band under the row's cell views and
// knows whether its row is selected (a row view that draws its own selection reads it). A
// table's delegate makes row views and the table reuses them by identifier, as it does cells.

#include "Client/Desktop/Sources/Models/UI/HVView.h"

class HVTableRowView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    using HVView::HVView;
    void* cast(YClassName name) const override;

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);

private:
    bool selected_ = false;
};
