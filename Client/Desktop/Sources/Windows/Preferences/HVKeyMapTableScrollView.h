#pragma once
// The frame around the keyboard pane's table, as a scroll view with a header would show it: a
// border, the columns' titles in a header band, and the table filling the rest.

#include "Client/Desktop/Sources/Models/UI/HVTableView.h"

class HVKeyMapTableScrollView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kHeaderHeight = 19;
    using HVView::HVView;
    void* cast(YClassName name) const override;

    void setDocumentView(HVTableView* table);
    HVTableView* documentView() const { return m_table.get(); }
    void layout() override;
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;

private:
    YSmartPtr<HVTableView> m_table;
};
