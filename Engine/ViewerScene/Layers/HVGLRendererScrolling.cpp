/*
 * Keeps the objects that show the desktop zoomed and scrolled, and turns layout and zoom requests
 * into calls on them. makeTrees comes first, then adopt and makeBackground; until adopt stores the
 * scroll renderer, the operations that test it do nothing. setProjectionRect, layout and fit use
 * the trees directly, so they belong between adoption and drop. Zoom requests change the scroll
 * renderer first and then ask zoomScaleChanged whether the new zoom is to be reported.
 */
#include "Engine/ViewerScene/Layers/HVGLRendererScrolling.h"

#include "Engine/ViewerScene/Layers/HVGLLayerHolder.h"
#include "Engine/ViewerScene/Layers/HVGLScrollRenderer.h"
#include "Engine/ViewerScene/Layers/HVGLTiledSprite.h"

#include "ZoduDideruz/GLToolkit/YGLMosaicSprite.h"
#include "ZoduDideruz/GLToolkit/YGLPanRecognizer.h"
#include "ZoduDideruz/GLToolkit/YGLRectValue.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLRenderTree.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"

#include "ZoduDideruz/Bitmap/YColor.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kHVGLRendererScrollingZoomSeconds = 0.25f;

} // namespace

// Defined here because the header only forward-declares the types its smart pointers hold, while
// their definitions are included above.
HVGLRendererScrolling::HVGLRendererScrolling() = default;
HVGLRendererScrolling::~HVGLRendererScrolling() = default;

YSmartPtr<HVGLScrollRenderer> HVGLRendererScrolling::makeTrees(YGLRenderManager* manager,
                                                               HVGLScrollRendererDelegate* delegate)
{
    backgroundTree_ = YGLRenderTree::create(manager);
    // Both trees have automatic projection off and get the same rectangle from setProjectionRect,
    // which keeps the pattern and the desktop in one coordinate system.
    backgroundTree_->automaticProjection = false;
    // The order of the two addRenderer calls is the drawing order: added after the scroll
    // renderer, the pattern would cover the desktop.
    manager->addRenderer(backgroundTree_.get());

    YSmartPtr<HVGLScrollRenderer> scroll = HVGLScrollRenderer::create(manager);
    scroll->setDelegate(delegate);
    // The scroll renderer draws over the background tree, so clearing here would wipe out the
    // pattern just drawn.
    scroll->setClearMask(0);
    scroll->automaticProjection = false;
    manager->addRenderer(scroll.get());
    panRecognizer_ = YGLPanRecognizer::create(manager);
    // With both limits at 1 a second finger does not count as this pan.
    panRecognizer_->minimumTouches = 1;
    panRecognizer_->maximumTouches = 1;
    scroll->addGestureRecognizer(panRecognizer_.get());
    // Returned, not stored: scrollRenderer_ stays null until adopt, so the guarded operations
    // remain inactive meanwhile.
    return scroll;
}

// Needs the background tree from makeTrees, since the sprite becomes its child.
void HVGLRendererScrolling::makeBackground(YGLRenderManager* manager)
{
    background_ = YGLMosaicSprite::create(manager);
    background_->setEffectByKey(3);
    backgroundTree_->addChild(background_.get());
}

void HVGLRendererScrolling::adopt(YSmartPtr<HVGLScrollRenderer> scroll)
{
    scrollRenderer_ = std::move(scroll);
}

// The delegate is cleared before the reference is released, because a posted pointer notice can
// keep the scroll renderer alive longer than this object holds it. A second call finds null and
// changes nothing.
void HVGLRendererScrolling::drop()
{
    if (scrollRenderer_) scrollRenderer_->setDelegate(nullptr);
    scrollRenderer_ = nullptr;
    backgroundTree_ = nullptr;
    background_ = nullptr;
    panRecognizer_ = nullptr;
}

HVGLScrollRenderer* HVGLRendererScrolling::renderer() const
{
    return scrollRenderer_.get();
}

YGLMosaicSprite* HVGLRendererScrolling::background() const
{
    return background_.get();
}

YGLPanRecognizer* HVGLRendererScrolling::panRecognizer() const
{
    return panRecognizer_.get();
}

void HVGLRendererScrolling::setProjectionRect(YRect frame)
{
    backgroundTree_->setProjectionRect(frame);
    scrollRenderer_->setProjectionRect(frame);
}

void HVGLRendererScrolling::layout(YRect rect, YGLRenderManager* manager)
{
    background_->setFrame(rect);
    backgroundTree_->setFrame(rect);
    // Asks for a refit just for a view that sits at fit scale: fit turns this flag into a forced
    // refit when isAtFitScale agrees, so a zoom chosen by the user survives a resize.
    if (refitOnLayout_) scrollRenderer_->invalidate(HVGLScrollRenderer::kRefitAtFitFlag);
    manager->animateProperty(scrollRenderer_.get(), nullptr, YGLRectValue::create(rect).get(),
                             YGLSprite::kFrameKey, true, 0, 0, true);
}

void HVGLRendererScrolling::fit(YRect rect, uint32_t flags, YIntRect desktop, YPoint cursor,
                                YGLSceneObject* root)
{
    // Truncation makes a view less than one point wide or high count as empty, so 0.6 by 100 is
    // skipped. The early return also keeps the divisions below away from a zero desktop size.
    double w = std::trunc(rect.width), h = std::trunc(rect.height);
    if (w == 0 || h == 0 || desktop.width == 0 || desktop.height == 0) return;
    HVGLScrollRenderer* scroll = scrollRenderer_.get();
    // The smaller ratio lets the whole desktop fit: a 200 by 100 view and a 400 by 300 desktop
    // give min(0.5, 0.333) = 0.333. Mode 3 shows the desktop one to one.
    float fitScale = scroll->appliedZoomMode() == 3 ? 1.0f
                                                    : std::min(float(rect.width) / float(desktop.width),
                                                               float(rect.height) / float(desktop.height));
    bool force = (flags & HVGLScrollRenderer::kForceRefitFlag) != 0;
    // Asked before the new content and fit scale are handed over, so the answer is about the zoom
    // as it stood before this fit.
    if (!force && (flags & HVGLScrollRenderer::kRefitAtFitFlag)) force = scroll->isAtFitScale();
    // Must precede zoomLimits, which may centre the view on the applied content rectangle and
    // would otherwise use the old desktop's centre.
    scroll->applyContentRect({0, 0, double(desktop.width), double(desktop.height)});
    scroll->setLastFitScale(fitScale);
    scroll->zoomLimits(force, fitScale);
    scroll->cursorFollow(rect, cursor);
    if (YGLSprite* rootSprite = YCastPtr<YGLSprite>(root)) rootSprite->applyFrame(rect);
}

// The background pattern's tree is drawn first and the desktop over it: when an opaque layer
// covers the whole target this frame, the pattern is left out of the frame as a culled object
// is (its tree's next prepare puts it back), since every pixel of it would be drawn over. On the
// software renderer that pass took a fifth of the viewer's processor time at 1080p.
void HVGLRendererScrolling::desktopPrepared(HVGLLayerHolder* holder, YGLStateManager* states,
                                            const YGLMatrix4& contextTransform)
{
    // A holder that was not prepared is itself left out of the frame, so its layers cannot cover
    // the pattern.
    if (!background_ || !background_->prepared || !holder || !holder->prepared) return;
    const YMutableArray* layers = holder->appliedChildren();
    if (!states || !layers) return;
    for (uint64_t i = 0; i < layers->count(); ++i) {
        const HVGLTiledSprite* sprite = YCastPtr<HVGLTiledSprite>(layers->objectAtIndex(i));
        if (sprite && sprite->hidesTarget(contextTransform, states->blend())) {
            background_->prepared = false;
            return;
        }
    }
}

void HVGLRendererScrolling::setZoomMode(int32_t mode, HVGLLayerHolder* holder)
{
    // The early return for an unchanged mode also keeps the pan recogniser, already added by
    // makeTrees, from being added a second time in mode 0.
    if (!scrollRenderer_ || mode == scrollRenderer_->zoomMode()) return;
    scrollRenderer_->setZoomMode(mode);
    holder->setShadowsShown(mode != 2 && mode != 3);
    if (mode == 0)
        scrollRenderer_->addGestureRecognizer(panRecognizer_.get());
    else
        scrollRenderer_->removeGestureRecognizer(panRecognizer_.get());
}

int32_t HVGLRendererScrolling::zoomMode() const
{
    return scrollRenderer_ ? scrollRenderer_->zoomMode() : 0;
}

// A plain colour and a pattern exclude each other: here the sprite is hidden and the scroll
// renderer clears, while setBackgroundPattern shows the sprite and stops the clearing that would
// erase it.
void HVGLRendererScrolling::setBackground(YColor* color)
{
    if (!scrollRenderer_) return;
    background_->setVisible(false);
    scrollRenderer_->setClearMask(1);
    scrollRenderer_->setClearColor(color);
}

void HVGLRendererScrolling::setBackgroundPattern(YBitmap* pattern)
{
    if (!scrollRenderer_) return;
    background_->setVisible(true);
    scrollRenderer_->setClearMask(0);
    background_->setBitmap(pattern);
}

void HVGLRendererScrolling::setScrollerBitmap(YBitmap* bitmap)
{
    if (!scrollRenderer_) return;
    scrollRenderer_->setVerticalIndicatorBitmap(bitmap);
    scrollRenderer_->setHorizontalIndicatorBitmap(bitmap);
}

// --- Zoom.

float HVGLRendererScrolling::zoomScale() const
{
    return scrollRenderer_ ? scrollRenderer_->zoomScale() : 1.0f;
}

float HVGLRendererScrolling::minimumZoomScale() const
{
    return scrollRenderer_ ? scrollRenderer_->minZoomScale() : 1.0f;
}

float HVGLRendererScrolling::maximumZoomScale() const
{
    return scrollRenderer_ ? scrollRenderer_->maxZoomScale() : 1.0f;
}

void HVGLRendererScrolling::setMinimumZoomScale(float zoom)
{
    // The view's limits count in mode 0 alone; in the other modes HVGLScrollRenderer::zoomLimits
    // asks for forced limits.
    if (scrollRenderer_ && scrollRenderer_->zoomMode() == 0) scrollRenderer_->setMinZoomScale(zoom);
}

void HVGLRendererScrolling::setMaximumZoomScale(float zoom)
{
    if (!scrollRenderer_ || scrollRenderer_->zoomMode() != 0) return;
    scrollRenderer_->setMaxZoomScale(zoom);
    scrollRenderer_->setMaximumFromView(true);
}

// The target scale is returned at once, also when the zoom is animated, so the report runs ahead
// of the picture. The scale is passed on without clamping.
std::optional<float> HVGLRendererScrolling::zoomToFit(bool animated, bool focusCursor, float scale)
{
    if (!scrollRenderer_) return std::nullopt;
    scrollRenderer_->clearFocusPoint();
    if (animated)
        scrollRenderer_->animateZoomScale(scale, kHVGLRendererScrollingZoomSeconds, 0);
    else
        scrollRenderer_->setZoomScale(scale);
    if (focusCursor) scrollRenderer_->invalidate(HVGLScrollRenderer::kFocusCursorFlag);
    return zoomScaleChanged(scale);
}

std::optional<float> HVGLRendererScrolling::zoomBy(float factor)
{
    if (!scrollRenderer_) return std::nullopt;
    // Clamped here so that the reported value is the zoom asked for within the limits: at zoom 2
    // with maximum 3, a factor of 2 gives 4 and becomes 3. std::clamp needs the minimum not to
    // exceed the maximum.
    float zoom = std::clamp(scrollRenderer_->zoomScale() * factor, minimumZoomScale(), maximumZoomScale());
    scrollRenderer_->setZoomClamped(zoom);
    return zoomScaleChanged(zoom);
}

std::optional<float> HVGLRendererScrolling::zoomByAtPoint(YPoint viewPoint, float factor)
{
    if (!scrollRenderer_) return std::nullopt;
    float zoom = std::clamp(scrollRenderer_->zoomScale() * factor, minimumZoomScale(), maximumZoomScale());
    scrollRenderer_->setZoomClampedAtPoint(viewPoint, zoom);
    return zoomScaleChanged(zoom);
}

std::optional<float> HVGLRendererScrolling::setZoomScaleNotified(float zoom)
{
    if (!scrollRenderer_ || scrollRenderer_->zoomMode() != 0) return std::nullopt;
    scrollRenderer_->setZoomScale(zoom);
    return zoomScaleChanged(zoom);
}

// The one gate for reports: the zoom has already been changed when this is asked, so holding
// reports back never holds back the zoom.
std::optional<float> HVGLRendererScrolling::zoomScaleChanged(float zoom)
{
    if (scrollRenderer_ && scrollRenderer_->reportZoom()) return zoom;
    return std::nullopt;
}

// Needs an adopted scroll renderer, which a zoom returned by the operations above implies. Zoom
// 0.5 at contents scale 2 reads 1.0.
double HVGLRendererScrolling::reportedScale(float zoom) const
{
    return double(zoom) * double(scrollRenderer_->contentsScale());
}
