#pragma once
// The icon of a scanner row: its template image in the sidebar's text colour, the selected one
// while the row is selected (drawn as a fixed item's icon is).

#include "Client/Desktop/Sources/Windows/MainWindow/HVSBFixedItemIconView.h"

class HVSBTreeItemIconView : public HVSBFixedItemIconView {
    Y_DECLARE_CLASS_NAME()
public:
    using HVSBFixedItemIconView::HVSBFixedItemIconView;
    void* cast(YClassName name) const override;
};
