#pragma once
// The quick-connect item of the sidebar: the tinted "SBQuickConnectTemplate" and the label
// "Quick Connect", 24 points high.

#include "Client/Desktop/Sources/Windows/MainWindow/HVSBFixedItem.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVSBFixedItemIconView.h"

class HVSBQuickConnectItem : public HVSBFixedItem {
    Y_DECLARE_CLASS_NAME()
public:
    HVSBQuickConnectItem();
    void* cast(YClassName name) const override;

    HVSBFixedItemIconView* iconView() const { return m_iconView; }
    HVTextField* label() const { return m_label; }
    void setSelected(bool selected) override;
    double itemHeight() const override { return 24; }
    void layout() override;

private:
    YSmartPtr<HVSBFixedItemIconView> m_iconView;
    YSmartPtr<HVTextField> m_label;
};
