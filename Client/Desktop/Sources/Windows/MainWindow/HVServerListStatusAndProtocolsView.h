#pragma once
// The badge bar of a list row: the online dot and one label per protocol in a row, each on a
// block of the backing colour that reaches 7 points past an image and 5 past a text on either
// side, the blocks clipped to the bar's bounds rounded with radius 2.

#include "Client/Desktop/Sources/Models/Controls/HVStackView.h"

class HVServerListStatusAndProtocolsView : public HVStackView {
    Y_DECLARE_CLASS_NAME()
public:
    HVServerListStatusAndProtocolsView();
    void* cast(YClassName name) const override;

    std::optional<HVColorValue> backingColor() const { return m_backingColor; }
    void setBackingColor(std::optional<HVColorValue> color);
    // The width the badges need with the insets and spacings.
    double fittingWidth() const;
    // The block drawn behind one badge.
    YRect blockForView(HVView* view) const;

    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;
    void drawBackgroundForView(HVGraphics& graphics, HVView* view);

private:
    std::optional<HVColorValue> m_backingColor;
};
