#pragma once
// The row view of every server table row; in list mode it draws its own selection colour and a
// separator line under the row, 16 points in from the left.

#include "Client/Desktop/Sources/Models/UI/HVTableRowView.h"

class HVServerTableRowView : public HVTableRowView {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    bool drawSeparatorLine() const { return m_drawSeparatorLine; }
    void setDrawSeparatorLine(bool draw) { m_drawSeparatorLine = draw; }
    // Whether the table has the keyboard focus in the key window.
    void setEmphasized(bool emphasized) { m_emphasized = emphasized; }
    bool isEmphasized() const { return m_emphasized; }
    int64_t interiorBackgroundStyle() const;
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;

private:
    bool m_drawSeparatorLine = false;
    bool m_emphasized = true;
};
