#pragma once
// The cell of a heading row of the sections column: its title in the 9-point system font,
// 8 points from the left edge, centred vertically.

#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"

class HVServerSettingsSectionGroupView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVServerSettingsSectionGroupView(YRect frame);
    void* cast(YClassName name) const override;
    HVTextField* titleLabel() const { return m_titleLabel.get(); }
    void layout() override;

private:
    YSmartPtr<HVTextField> m_titleLabel;
};
