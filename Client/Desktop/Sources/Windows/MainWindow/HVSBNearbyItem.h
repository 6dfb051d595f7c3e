#pragma once
// The Nearby item of the sidebar (computers found on the local network): the tinted
// "SBNearbyTemplate", the label over the sublabel, and the badge with the count of entries at
// the right, at least 25 points wide even when empty; 38 points high.

#include "Client/Desktop/Sources/Windows/MainWindow/HVSBFixedItem.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVSBFixedItemIconView.h"

class HVSBNearbyItem : public HVSBFixedItem {
    Y_DECLARE_CLASS_NAME()
public:
    HVSBNearbyItem();
    void* cast(YClassName name) const override;

    HVSBFixedItemIconView* iconView() const { return m_iconView; }
    HVTextField* label() const { return m_label; }
    HVTextField* sublabel() const { return m_sublabel; }
    HVTextField* badge() const { return m_badge; }
    void setSelected(bool selected) override;
    double itemHeight() const override { return 38; }
    void layout() override;

private:
    YSmartPtr<HVSBFixedItemIconView> m_iconView;
    YSmartPtr<HVTextField> m_label;
    YSmartPtr<HVTextField> m_sublabel;
    YSmartPtr<HVTextField> m_badge;
};
