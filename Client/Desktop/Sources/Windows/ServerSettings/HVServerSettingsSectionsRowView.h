#pragma once
// A row of the sections column: a heading (isSection) or a selectable section. In the light
// appearance it draws its own background (grey 222 for a heading, 233 otherwise) and its
// selection (17, 108, 214); in the dark one it draws as a plain row does.

#include "Client/Desktop/Sources/Models/UI/HVTableRowView.h"

class HVServerSettingsSectionsRowView : public HVTableRowView {
    Y_DECLARE_CLASS_NAME()
public:
    using HVTableRowView::HVTableRowView;
    void* cast(YClassName name) const override;

    bool isSection() const { return m_isSection; }
    void setIsSection(bool isSection);
    // Raised (2) for a heading; emphasised (1) when selected, normal (0) otherwise.
    int64_t interiorBackgroundStyle() const;
    void setSelected(bool selected) override;
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;

private:
    bool m_isSection = false;
};
