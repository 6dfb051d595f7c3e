#pragma once
// An item of a grid: the view that shows it, its reuse identifier and its selected state. A grid
// makes items through the makers registered for their identifiers and hands given-up items out
// again (HVCollectionView::makeItemWithIdentifier).

#include "Client/Desktop/Sources/Models/UI/HVView.h"

class HVCollectionViewItem : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    HVCollectionViewItem() = default;
    void* cast(YClassName name) const override;

    HVView* view() const { return view_.get(); }
    void setView(HVView* view) { view_ = view; }
    YString* identifier() const { return identifier_.get(); }
    void setIdentifier(const YString* identifier);
    bool isSelected() const { return selected_; }
    // The view takes the emphasised background while selected.
    virtual void setSelected(bool selected);

private:
    YSmartPtr<HVView> view_;
    YSmartPtr<YString> identifier_;
    bool selected_ = false;
};
