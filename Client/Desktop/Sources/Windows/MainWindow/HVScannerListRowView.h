#pragma once
// The row view of the sidebar's tree: the row painted in the sidebar's background colour, or in
// its selection colour while selected, whether the window is key or not (rows are always drawn
// emphasised).

#include "Client/Desktop/Sources/Models/UI/HVTableRowView.h"

class HVScannerListRowView : public HVTableRowView {
    Y_DECLARE_CLASS_NAME()
public:
    using HVTableRowView::HVTableRowView;
    void* cast(YClassName name) const override;
    void setSelected(bool selected) override;
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;
};
