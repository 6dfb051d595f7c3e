#pragma once
// Turns the pager's pages on a timer of the render manager's clock: each tick scrolls to the next
// page, or cross-fades from the last back to the first, and schedules the next tick one period
// later. A period that is not positive ends the cycle at the next tick, without turning a page.
//
// Keys: 1 tick (applied with no value when the scheduled empty entry ends), 2 period (YNumber
// float seconds; none gives 0).

#include "ZoduDideruz/GLToolkit/YGLObject.h"

class HVGLMultiViewerPager;

class HVGLMultiViewerSlideShow : public YGLObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kTickKey = 1;
    static constexpr int32_t kPeriodKey = 2;

    static YSmartPtr<HVGLMultiViewerSlideShow> create(YGLRenderManager* manager);
    HVGLMultiViewerSlideShow() = default;
    void* cast(YClassName name) const override;
    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;

    void setPager(HVGLMultiViewerPager* pager);
    void setPeriod(float seconds);
    // The newest period.
    float period() const;
    void start();
    void stop();
    float appliedPeriod() const { return period_; }

private:
    void tick();
    void schedule(float delay);

    YSmartPtr<HVGLMultiViewerPager> pager_;
    float period_ = 1.0f;
};
