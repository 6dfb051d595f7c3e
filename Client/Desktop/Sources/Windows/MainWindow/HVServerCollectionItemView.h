#pragma once
// A grid tile's outer view: it centres the content, keeps it 8 points from every edge and makes
// it 0.75 times as high as wide plus 48. A second click of a double click goes to its item.

#include "Client/Desktop/Sources/Models/UI/HVView.h"

#include <functional>

class HVServerCollectionItemContentView;

class HVServerCollectionItemView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    HVServerCollectionItemView();
    void* cast(YClassName name) const override;

    HVServerCollectionItemContentView* contentView() const { return m_contentView; }
    // Hears the release of each click with its click count.
    void setMouseUpHandler(std::function<void(const HVEvent&)> handler) { m_mouseUp = std::move(handler); }
    // The content's frame for the bounds.
    static YRect contentFrameForBounds(YRect bounds);

    void layout() override;
    void mouseUp(const HVEvent& event) override;

private:
    YSmartPtr<HVServerCollectionItemContentView> m_contentView;
    std::function<void(const HVEvent&)> m_mouseUp;
};
