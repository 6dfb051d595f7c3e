#pragma once
// The viewer's auto-hiding toolbar along the top edge of the view, drawn over a stretched
// background bar, with the hot area (the handler) that stands in for it while it is hidden.
// Hiding fades it out and shows the handler; showing fades it in and hides the handler; a pinned
// toolbar stays and takes its height from the view it is laid out in. A centred toolbar is as
// wide as its content. The owner adds the handler to the scene beside the toolbar.
//
// The lists take no arguments: hover in, hover out and click pass on the handler's reports;
// the visibility list hears each hide and pin.

#include "Engine/ViewerScene/Widgets/HVGLToolbarHandler.h"

#include "ZoduDideruz/GLToolkit/YGLBar.h"
#include "ZoduDideruz/GLToolkit/YGLToolbar.h"

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YRect.h"

class HVGLToolbar : public YGLToolbar {
    Y_DECLARE_CLASS_NAME()
public:
    // Where the background image's caps end, as fractions of its width, and how long the caps
    // are drawn, in points.
    static constexpr float kBackgroundSlices[4] = {0.3396226f, 0.3396226f, 0.3584906f, 0.3584906f};
    static constexpr float kBackgroundLeftCap = 36;
    static constexpr float kBackgroundRightCap = 68;

    static YSmartPtr<HVGLToolbar> create(YGLRenderManager* manager);
    HVGLToolbar() = default;
    ~HVGLToolbar() override;
    void* cast(YClassName name) const override;

    // The sprite's defaults and a hidden handler whose reports the toolbar passes on.
    void setDefaultsFromRenderManager(YGLRenderManager* manager) override;
    YGLMatrix4 prepare(YGLPrepareInfo* info) override;
    void render(YGLRenderInfo* info) override;
    void applyAlpha(float alpha) override;

    void setBackgroundBitmap(YBitmap* bitmap);
    // Places the toolbar along the top of the view and the handler centred on the top edge; a
    // pinned toolbar takes its height off the view's. Nothing for a view without area.
    void layout(YRect& view);
    using YGLToolbar::layout;
    void show(float duration);
    void hide(float duration, float delay);
    void pin();
    void notifyVisibilityChanged();
    // Only while fully opaque.
    bool containsPointWhenOpaque(YPoint point);

    // The width of what a box layouter lays out in the object: its margins, its shown children
    // and the spacing between them; any other object's frame width.
    static double contentWidth(YGLSceneObject* object);
    // Lays out the object and everything below it.
    static void layoutSubtree(YGLSceneObject* object);

    HVGLToolbarHandler* handler() const { return handler_.get(); }
    YGLBar* background() const { return background_.get(); }
    bool isShowing() const { return shown_; }
    bool isPinned() const { return pinned_; }
    bool isCentred() const { return centred_; }
    void setCentred(bool centred) { centred_ = centred; }

    YCallback<> hoverInCallbacks;
    YCallback<> hoverOutCallbacks;
    YCallback<> clickCallbacks;
    YCallback<> visibilityCallbacks;

private:
    void handlerHoveredIn(HVGLToolbarHandler* handler);
    void handlerHoveredOut(HVGLToolbarHandler* handler);
    void handlerClicked(HVGLToolbarHandler* handler);
    void fire(YCallback<>& callbacks);

    YSmartPtr<HVGLToolbarHandler> handler_;
    bool shown_ = true;
    bool pinned_ = false;
    bool centred_ = false;
    YSmartPtr<YGLBar> background_;
};
