#pragma once
// A row of push buttons, the segments, laid side by side from the left at their bitmaps' sizes
// whenever the control's frame is applied. With its toggles-selection flag it works as a radio
// group: a click on one segment unselects the others (a click on the selected one leaves none
// selected). Listeners hear every click with the segment and its index. It draws nothing
// itself; the segments are its children and draw themselves.

#include "ZoduDideruz/GLToolkit/YGLButton.h"

#include "RizuDuvadudova/YMutableArray.h"

class YGLSegmentedControl : public YGLSprite {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<YGLSegmentedControl> create(YGLRenderManager* manager);
    YGLSegmentedControl() = default;
    ~YGLSegmentedControl() override;
    void* cast(YClassName name) const override;

    // Only the manager: no model and no effect, so the control itself draws nothing.
    void setDefaultsFromRenderManager(YGLRenderManager* manager) override;
    // An empty side takes the sum of the segments' bitmap sizes.
    YGLLayoutBox computeLayoutBox() override;
    void applyFrame(YRect frame) override;

    // Grows the row with new buttons or removes the last ones, from the end.
    void setSegmentCount(int64_t count);
    int64_t segmentCount() const { return segments_ ? int64_t(segments_->count()) : 0; }
    // Null outside the row.
    YSmartPtr<YGLButton> segmentAt(int64_t index) const;
    void setTogglesSelection(bool toggles);
    bool togglesSelection() const { return toggles_; }
    // Selects that segment and unselects the others; only when toggling and in the row.
    void selectSegment(int64_t index);
    // The handler the control puts on every segment's clicked list.
    void onSegmentClicked(YGLButton* button);

    YCallback<YGLButton*, int64_t> segmentClicked;

private:
    YSmartPtr<YMutableArray> segments_;
    bool toggles_ = false;
};
