#pragma once
// The table controller's own view: the column header over the table, as a scroll view holds
// them. Without a header (list mode) the table has the whole height.

#include "Client/Desktop/Sources/Models/UI/HVBoxLayout.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"

class HVServerTableScrollView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    HVServerTableScrollView(HVView* header, HVView* table, double headerHeight);
    void* cast(YClassName name) const override;
    void layout() override;

private:
    HVBoxLayout m_column{HVBoxAxis::Column};
};
