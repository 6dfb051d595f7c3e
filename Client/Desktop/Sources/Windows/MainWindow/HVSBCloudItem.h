#pragma once
// The cloud account item of the sidebar: the "SBCloud" picture (not tinted), the label (the
// account's e-mail, or what the state asks) and the sublabel under it when shown; 40 points high.
// Without the sublabel the label stands 11 points below the top; with it 4 points, and the
// sublabel 2 points below the label.

#include "Client/Desktop/Sources/Windows/MainWindow/HVSBFixedItem.h"
#include "Client/Desktop/Sources/Models/UI/HVPictureView.h"

class HVSBCloudItem : public HVSBFixedItem {
    Y_DECLARE_CLASS_NAME()
public:
    HVSBCloudItem();
    void* cast(YClassName name) const override;

    HVPictureView* iconView() const { return m_iconView; }
    HVTextField* label() const { return m_label; }
    HVTextField* sublabel() const { return m_sublabel; }
    bool showsSublabel() const { return m_shouldShowSublabel; }
    void showSublabel(bool show);
    void updateLayout();
    void setSelected(bool selected) override;
    double itemHeight() const override { return 40; }
    bool acceptsFirstResponder() const override { return false; }
    void layout() override { updateLayout(); }

private:
    YSmartPtr<HVPictureView> m_iconView;
    YSmartPtr<HVTextField> m_label;
    YSmartPtr<HVTextField> m_sublabel;
    bool m_shouldShowSublabel = false;
};
