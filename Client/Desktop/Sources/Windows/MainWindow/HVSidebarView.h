#pragma once
// The sidebar's root view: the three fixed items one under the other at their own heights, the
// tree taking the rest below them. It takes the keyboard when asked.

#include "Client/Desktop/Sources/Models/UI/HVView.h"

#include <vector>

class HVSidebarView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    using HVView::HVView;
    void* cast(YClassName name) const override;

    // The items from the top, each at the height it asks, and the view under them.
    void setArrangedViews(std::vector<HVView*> items, HVView* rest);
    bool acceptsFirstResponder() const override { return true; }
    void layout() override;

private:
    std::vector<HVView*> m_items;
    HVView* m_rest = nullptr;
};
