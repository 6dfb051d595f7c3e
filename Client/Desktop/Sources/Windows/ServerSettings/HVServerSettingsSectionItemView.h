#pragma once
// The cell of a selectable row of the sections column: a 12-point icon 8 points from the left
// edge and the title 8 points after it, both centred vertically. In the light appearance the
// title is grey 80 on a normal row and white on the selected one.

#include "Client/Desktop/Sources/Models/UI/HVPictureView.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"

class HVServerSettingsSectionItemView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVServerSettingsSectionItemView(YRect frame);
    void* cast(YClassName name) const override;
    HVPictureView* iconView() const { return m_iconView.get(); }
    HVTextField* titleLabel() const { return m_titleLabel.get(); }
    void setBackgroundStyle(int64_t style) override;
    void layout() override;

private:
    YSmartPtr<HVPictureView> m_iconView;
    YSmartPtr<HVTextField> m_titleLabel;
};
