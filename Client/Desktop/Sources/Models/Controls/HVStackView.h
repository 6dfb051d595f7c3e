#pragma once
// A view that lines up its subviews along one axis in two groups: one packed against the leading
// edge, one against the trailing edge, with a default spacing, spacings of their own after
// single views, edge insets, and an optional background colour per appearance. The toolkit has no
// constraint layout, so each layout pass places the visible views by the stack's rules:
// along the axis each keeps its natural size; across it each is centred (horizontal) or as wide
// as the stack (vertical). Without flexing, the last leading view reaches the last trailing one;
// with it, the gap between the groups may widen.

#include "Client/Desktop/Sources/Models/UI/HVColorValue.h"
#include "Client/Desktop/Sources/Models/UI/HVEdgeInsets.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"

#include <map>
#include <optional>
#include <vector>

enum : int64_t { kHVStackViewGravityLeading = 1, kHVStackViewGravityCenter = 2, kHVStackViewGravityTrailing = 3 };
enum : int64_t { kHVStackOrientationHorizontal = 0, kHVStackOrientationVertical = 1 };

class HVStackView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVStackView(YRect frame = {});
    void* cast(YClassName name) const override;

    // Gravity 1 leading, 3 trailing; any other (and a null view) is ignored.
    void addView(HVView* view, int64_t gravity);
    void removeView(HVView* view);
    void setViewHidden(HVView* view, bool hidden);
    bool isViewHidden(HVView* view) const { return view && view->isHidden(); }
    // Only for a view of either group.
    void setCustomSpacing(double spacing, HVView* view);
    void setOrientation(int64_t orientation);
    void setSpacing(double spacing);
    void setEdgeInsets(HVEdgeInsets insets);
    void setShouldFlex(bool flex);
    void setBackgroundColorLight(std::optional<HVColorValue> color);
    void setBackgroundColorDark(std::optional<HVColorValue> color);

    // The leading group followed by the trailing group.
    std::vector<HVView*> views() const;
    const std::vector<HVView*>& leadingViews() const { return m_leadingViews; }
    const std::vector<HVView*>& trailingViews() const { return m_trailingViews; }
    int64_t orientation() const { return m_orientation; }
    double spacing() const { return m_spacing; }
    HVEdgeInsets edgeInsets() const { return m_edgeInsets; }

    void layout() override;
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;

private:
    double spacingAfter(HVView* view) const;
    // A view's size along and across the axis: its natural size, else its frame's.
    YSize naturalSize(HVView* view) const;
    void placeView(HVView* view, double start, double length);

    std::vector<HVView*> m_leadingViews;
    std::vector<HVView*> m_trailingViews;
    std::map<const HVView*, float> m_customSpacings;
    bool m_shouldFlex = false;
    std::optional<HVColorValue> m_backgroundColorLight;
    std::optional<HVColorValue> m_backgroundColorDark;
    int64_t m_orientation = kHVStackOrientationHorizontal;
    double m_spacing = 8.0;
    HVEdgeInsets m_edgeInsets;
};
