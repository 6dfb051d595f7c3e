#pragma once
// The sections column of the settings sheet: an outline that indents no level and draws no
// disclosure control, its first column spanning the whole width of every row.

#include "Client/Desktop/Sources/Models/UI/HVOutlineView.h"

class HVServerSettingsSectionsView : public HVOutlineView {
    Y_DECLARE_CLASS_NAME()
public:
    using HVOutlineView::HVOutlineView;
    void* cast(YClassName name) const override;
    // The zero rectangle: no disclosure triangle.
    YRect frameOfOutlineCellAtRow(int64_t row) const;

protected:
    YRect cellFrame(size_t column, int64_t row) const override;
};
