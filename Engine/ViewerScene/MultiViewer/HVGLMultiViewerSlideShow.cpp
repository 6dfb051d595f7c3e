/*
 * Keeps the slide show going as a chain of single timed entries rather than a repeating timer.
 * Starting it queues one empty entry, whose end comes back through setValueForProperty as a tick;
 * the tick moves the pager and queues the next entry. The period goes through the property queue,
 * so a submitted and an applied value exist side by side: starting reads the newest, a tick the
 * applied one.
 */
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerSlideShow.h"

#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerPager.h"

#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

#include "RizuDuvadudova/YNumber.h"

#include <algorithm>

const YClassName HVGLMultiViewerSlideShow::kClassName = "HVGLMultiViewerSlideShow";

YSmartPtr<HVGLMultiViewerSlideShow> HVGLMultiViewerSlideShow::create(YGLRenderManager* manager)
{
    YSmartPtr<HVGLMultiViewerSlideShow> show = YMake<HVGLMultiViewerSlideShow>();
    show->setDefaultsFromRenderManager(manager);
    return show;
}

void* HVGLMultiViewerSlideShow::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLObject::cast(name);
}

bool HVGLMultiViewerSlideShow::setValueForProperty(YObject* value, int32_t key)
{
    if (key == kTickKey) {
        tick();
        return true;
    }
    if (key == kPeriodKey) {
        const YNumber* number = YCastPtr<YNumber>(value);
        // Anything but a number gives 0, which makes the next tick end the chain.
        period_ = number ? number->floatValue() : 0;
        return true;
    }
    return YGLObject::setValueForProperty(value, key);
}

YSmartPtr<YObject> HVGLMultiViewerSlideShow::valueForProperty(int32_t key) const
{
    if (key == kPeriodKey) return YNumber::numberWithFloat(period_);
    return nullptr;
}

void HVGLMultiViewerSlideShow::setPager(HVGLMultiViewerPager* pager) { pager_ = pager; }

void HVGLMultiViewerSlideShow::setPeriod(float seconds)
{
    submitProperty(YNumber::numberWithFloat(seconds).get(), kPeriodKey);
}

float HVGLMultiViewerSlideShow::period() const
{
    YSmartPtr<YObject> value = pendingProperty(kPeriodKey);
    const YNumber* number = YCastPtr<YNumber>(value.get());
    return number ? number->floatValue() : 0;
}

void HVGLMultiViewerSlideShow::start()
{
    // Drops the entry still queued; otherwise two chains would run and turn pages twice per
    // period.
    stop();
    schedule(period());
}

void HVGLMultiViewerSlideShow::stop()
{
    if (YGLRenderManager* manager = renderManager()) manager->cancelTransactions(this, kTickKey);
}

// An empty entry whose end, one delay later, applies the tick.
void HVGLMultiViewerSlideShow::schedule(float delay)
{
    if (YGLRenderManager* manager = renderManager())
        manager->animateProperty(this, nullptr, nullptr, kTickKey, false, 0, delay, false);
}

void HVGLMultiViewerSlideShow::tick()
{
    // Returning before schedule breaks the chain, so only another start resumes it.
    if (!(period_ > 0) || !pager_) return;
    int64_t page = pager_->storedPage(), pages = pager_->pageCount();
    // Before any page was stored, the one under the offset.
    if (page < 0) page = std::max<int64_t>(pager_->currentPage(), 0);
    // With 3 pages, stored page 1 scrolls to 2; from 2, 3 < 3 fails and page 0 follows.
    if (page + 1 < pages) pager_->scrollToPage(page + 1, HVGLMultiViewerPager::kPageMoveSeconds, 0);
    else pager_->setCurrentPage(0, HVGLMultiViewerPager::kPageMoveSeconds, 0);
    schedule(period_);
}
