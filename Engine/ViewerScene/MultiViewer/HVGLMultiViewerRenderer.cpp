/*
 * Joins the pager, its items, the slideshow and the info panel into one scene and holds the state
 * they share: the item list, the selected index, and whether an item is zoomed or a zoom is still
 * running. Calls from outside change that state and ask the pager for a layout; renderFrame then
 * takes in new tile content and draws. Taps, page changes and the end of a zoom come back through
 * the pager's and the items' observers, which update the selection and report it through
 * callbacks. While a zoom runs, processEvent, selection moves, removals and width changes are
 * ignored. Once cleanup has taken the manager away, renderFrame returns false and events are
 * dropped.
 */
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerRenderer.h"

#include "Engine/ViewerScene/Layers/HVGLShadowSprite.h"
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerFooter.h"
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerItem.h"
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerPager.h"
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerSlideShow.h"
#include "Engine/ViewerScene/Widgets/HVGLConnectionInfoPanel.h"
#include "Engine/ViewerScene/Widgets/HVGLDimmer.h"
#include "Engine/ViewerScene/Widgets/HVGLSpinner.h"

#include "ZoduDideruz/GLToolkit/YGLButton.h"
#include "ZoduDideruz/GLToolkit/YGLMarginValue.h"
#include "ZoduDideruz/GLToolkit/YGLMosaicSprite.h"
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"
#include "ZoduDideruz/GLToolkit/YGLNotifierRenderer.h"
#include "ZoduDideruz/GLToolkit/YGLPageNavHolder.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLRenderTree.h"
#include "ZoduDideruz/GLToolkit/YGLRenderersHolder.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"
#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"
#include "ZoduDideruz/GLToolkit/YGLVertexRepo.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Bitmap/YColor.h"

#include "RizuDuvadudova/YString.h"

#include <mutex>

const YClassName HVGLMultiViewerRenderer::kClassName = "HVGLMultiViewerRenderer";

namespace {

constexpr float kInfoFadeIn = 0.25f;
constexpr float kInfoHold = 1.0f;
constexpr float kInfoFadeOut = 0.25f;

} // namespace

// The order matters: buildScene makes every scene object with the manager, so the manager exists
// and has its context first, and the shadow model is registered before an item can be made.
HVGLMultiViewerRenderer::HVGLMultiViewerRenderer(YGLContext* context)
{
    renderManager_ = YGLRenderManager::create();
    renderManager_->bindContext(context);
    scaler_ = YMake<HVGLMultiViewerScaler>();
    if (YGLVertexRepo* models = renderManager_->vertexRepo()) HVGLShadowSprite::registerShadowModel(models);
    {
        // The manager's callback list is changed under its mutex, here and in cleanup.
        std::lock_guard<YMutexInline> guard(renderManager_->mutex());
        renderManager_->contextCallbacks.addSynchronous(this, &HVGLMultiViewerRenderer::onStateReset);
    }
    buildScene();
}

HVGLMultiViewerRenderer::~HVGLMultiViewerRenderer()
{
    // A renderer no view cleaned up still stops its manager, which its scene objects hold.
    cleanup();
}

void* HVGLMultiViewerRenderer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// Adds three trees to the manager: background, pager, overlay. The pager and the overlay get a
// clear mask of 0, so they do not clear what is already drawn. The pager's observers are connected
// before it joins the manager.
void HVGLMultiViewerRenderer::buildScene()
{
    YGLRenderManager* manager = renderManager_.get();
    backgroundTree_ = YGLRenderTree::create(manager);
    manager->addRenderer(backgroundTree_.get());
    backgroundSprite_ = YGLMosaicSprite::create(manager);
    backgroundSprite_->applyVisible(false);
    backgroundTree_->addChild(backgroundSprite_.get());

    pager_ = HVGLMultiViewerPager::create(manager);
    pager_->cullingEnabled = true;
    pager_->setValueForProperty(YNumber::numberWithInt(0).get(), YGLRenderTree::kClearMaskKey);
    pager_->pageCountObservers.addSynchronous(this, &HVGLMultiViewerRenderer::onPageCountChanged);
    pager_->currentPageObservers.addSynchronous(this, &HVGLMultiViewerRenderer::onCurrentPageChanged);
    pager_->emptyTapObservers.addSynchronous(this, &HVGLMultiViewerRenderer::onEmptyAreaTapped);
    pager_->zoomFinishedObservers.addSynchronous(this, &HVGLMultiViewerRenderer::onZoomTransitionFinished);
    pager_->frameObservers.addSynchronous(this, &HVGLMultiViewerRenderer::onPagerFrameChanged);
    manager->addRenderer(pager_.get());

    slideshow_ = HVGLMultiViewerSlideShow::create(manager);
    // The slideshow works on this pager, so cleanup takes the pager away from it before releasing
    // either.
    slideshow_->setPager(pager_.get());
    items_ = YMutableArray::array();

    overlayTree_ = YGLRenderTree::create(manager);
    overlayTree_->setValueForProperty(YNumber::numberWithInt(0).get(), YGLRenderTree::kClearMaskKey);
    manager->addRenderer(overlayTree_.get());
    infoPanel_ = HVGLConnectionInfoPanel::create(manager);
    overlayTree_->applyAddChild(infoPanel_.get());
}

// Safe to call twice, as the destructor does after an earlier call: the manager is moved out of
// the member first, so a second call returns at once. The scene is then disconnected while all its
// objects still exist, the manager is stopped, and only after that are the objects released.
void HVGLMultiViewerRenderer::cleanup()
{
    YSmartPtr<YGLRenderManager> manager = std::move(renderManager_);
    if (!manager) return;
    // No pass of a tile's picture outlives the scene it shows in.
    if (scaler_) scaler_->stop();
    {
        std::lock_guard<YMutexInline> guard(manager->mutex());
        manager->contextCallbacks.removeTarget(this);
    }
    // Has to run while items_ and pager_ are still set: the walk reads the one, and dropItem
    // detaches each item from the other.
    forEachItem([this](HVGLMultiViewerItem* item) { dropItem(item); });
    if (pager_) {
        pager_->pageCountObservers.removeTarget(this);
        pager_->currentPageObservers.removeTarget(this);
        pager_->emptyTapObservers.removeTarget(this);
        pager_->zoomFinishedObservers.removeTarget(this);
        pager_->frameObservers.removeTarget(this);
    }
    manager->stop();
    items_ = nullptr;
    errorLabel_ = nullptr;
    infoPanel_ = nullptr;
    overlayTree_ = nullptr;
    if (slideshow_) slideshow_->setPager(nullptr);
    slideshow_ = nullptr;
    pager_ = nullptr;
    backgroundSprite_ = nullptr;
    backgroundTree_ = nullptr;
}

// Depth test and blending are set after the invalidation, so they are what holds when the callback
// returns. Does nothing once the manager is gone or when it has no state manager.
void HVGLMultiViewerRenderer::onStateReset()
{
    YGLStateManager* states = renderManager_ ? renderManager_->stateManager() : nullptr;
    if (!states) return;
    states->invalidateState();
    states->setDepthTest(false);
    states->setBlend(YGLBlendingMode(2));
}

// The caller makes sure the manager exists; setFrame tests it before coming here.
void HVGLMultiViewerRenderer::requestStateReset()
{
    if (YGLRenderersHolder* holder = renderManager_->renderersHolder()) renderManager_->setProperty(holder, nullptr, 1);
}

// --- Items.

template <class F> void HVGLMultiViewerRenderer::forEachItem(F&& visit) const
{
    if (!items_) return;
    // The walk goes over a second array built from items_, not over items_ itself, and passes over
    // entries that do not cast to an item.
    YSmartPtr<YArray> items = YArray::arrayWithArray(items_.get());
    for (uint64_t i = 0; i < items->count(); ++i)
        if (HVGLMultiViewerItem* item = YCastPtr<HVGLMultiViewerItem>(items->objectAtIndex(i))) visit(item);
}

// Counts 0 once cleanup has released the list. inRange then refuses each index and itemAt returns
// null, which is why the setters for a single item need no test of the manager.
int32_t HVGLMultiViewerRenderer::itemsCount() const { return items_ ? int32_t(items_->count()) : 0; }

bool HVGLMultiViewerRenderer::inRange(int32_t index) const { return index >= 0 && index < itemsCount(); }

HVGLMultiViewerItem* HVGLMultiViewerRenderer::itemAt(int32_t index) const
{
    return inRange(index) ? YCastPtr<HVGLMultiViewerItem>(items_->objectAtIndex(uint64_t(index))) : nullptr;
}

// Searches by identity, not equality. Gives -1 for null, for an item already taken off the list,
// and after cleanup.
int64_t HVGLMultiViewerRenderer::indexOf(const HVGLMultiViewerItem* item) const
{
    for (uint64_t i = 0; item && items_ && i < items_->count(); ++i)
        if (items_->objectAtIndex(i) == item) return int64_t(i);
    return -1;
}

// Builds an item in the current look and connects it to the scaler, this renderer and the pager,
// but does not put it on items_; setItemsCount does that. Needs a live manager and pager. Whatever
// is connected here has to be undone in dropItem.
YSmartPtr<HVGLMultiViewerItem> HVGLMultiViewerRenderer::makeItem()
{
    YSmartPtr<HVGLMultiViewerItem> item = HVGLMultiViewerItem::create(renderManager_.get());
    item->setScaler(scaler_.get());
    look_.applyTo(item.get());
    item->scaleChangedObservers.addSynchronous(this, &HVGLMultiViewerRenderer::onItemScaleChanged);
    item->tappedObservers.addSynchronous(this, &HVGLMultiViewerRenderer::onItemTapped);
    item->doubleTappedObservers.addSynchronous(this, &HVGLMultiViewerRenderer::onItemDoubleTapped);
    pager_->addChild(item.get());
    pager_->addItemObserver(item.get());
    return item;
}

// Undoes makeItem. The caller has already taken the item off items_ or is walking a separate
// array, and must hold a reference, since the pager gives up its child here.
void HVGLMultiViewerRenderer::dropItem(HVGLMultiViewerItem* item)
{
    item->scaleChangedObservers.removeTarget(this);
    item->tappedObservers.removeTarget(this);
    item->doubleTappedObservers.removeTarget(this);
    item->setScaler(nullptr);
    if (!pager_) return;
    pager_->removeChild(item);
    pager_->removeItemObserver(item);
}

void HVGLMultiViewerRenderer::setItemsCount(int32_t count)
{
    if (!renderManager_) return;
    // A negative count means 0. Items are added and removed at the end, so the lower indices keep
    // their items: going from 5 to 3 drops index 4, then 3.
    int32_t n = std::max(count, 0);
    while (itemsCount() < n) items_->addObject(makeItem().get());
    while (itemsCount() > n) {
        // Keeps the item alive between leaving the list and the end of dropItem.
        YSmartPtr<HVGLMultiViewerItem> last(itemAt(itemsCount() - 1));
        items_->removeObjectAtIndex(items_->count() - 1);
        if (last) dropItem(last.get());
    }
    pager_->requestLayout(true);
}

YSmartPtr<MHVPRenderer> HVGLMultiViewerRenderer::rendererForItem(int32_t index) const
{
    HVGLMultiViewerItem* item = itemAt(index);
    return item ? YSmartPtr<MHVPRenderer>(static_cast<MHVPRenderer*>(item)) : nullptr;
}

// --- Settings.

void HVGLMultiViewerRenderer::setGridItemWidth(double factor)
{
    // A factor that arrives during a zoom is dropped, not kept for later. With an item zoomed the
    // layout is asked for without animation.
    if (!renderManager_ || zoomTransition_) return;
    pager_->setItemWidthFactor(factor);
    pager_->requestLayout(!zoomed_);
}

void HVGLMultiViewerRenderer::setServerInfoVisible(bool visible)
{
    if (!renderManager_) return;
    // look_ keeps the value for items that makeItem builds later; the loop brings the existing
    // ones in line. Both halves are needed, here and in the other setters that go through look_,
    // or old and new tiles would differ.
    look_.setServerInfoVisible(visible);
    forEachItem([visible](HVGLMultiViewerItem* item) { item->footer()->setShown(visible); });
    pager_->requestLayout(true);
}

void HVGLMultiViewerRenderer::setUserIconVisible(bool visible)
{
    if (!renderManager_) return;
    look_.setUserIconVisible(visible);
    forEachItem([visible](HVGLMultiViewerItem* item) { item->userIcon()->setVisible(visible); });
    pager_->requestLayout(true);
}

void HVGLMultiViewerRenderer::setSpinnerBitmap(YBitmap* bitmap)
{
    // No manager test is needed: after cleanup forEachItem finds no list, and look_ is a plain
    // record of settings.
    look_.setSpinnerBitmap(bitmap);
    forEachItem([bitmap](HVGLMultiViewerItem* item) { item->spinner()->setBitmap(bitmap); });
}

void HVGLMultiViewerRenderer::setSmallSpinnerBitmap(YBitmap* bitmap)
{
    look_.setSmallSpinnerBitmap(bitmap);
    forEachItem([bitmap](HVGLMultiViewerItem* item) { item->smallSpinner()->setBitmap(bitmap); });
}

void HVGLMultiViewerRenderer::setErrorBitmap(YBitmap* bitmap)
{
    look_.setErrorBitmap(bitmap);
    forEachItem([bitmap](HVGLMultiViewerItem* item) { item->errorIcon()->setBitmap(bitmap); });
}

void HVGLMultiViewerRenderer::setShadowBitmap(YBitmap* bitmap)
{
    look_.setShadowBitmap(bitmap);
    forEachItem([bitmap](HVGLMultiViewerItem* item) { item->shadow()->setBitmap(bitmap); });
}

// Takes one flat list: 0 to 2 are the normal, pressed and hover page images, 3 to 5 the same three
// with the flag set, 6 the navigation background, and from 7 on three bitmaps for each button. A
// list that is too short changes nothing and gives false. The highest index read is 9 + 3 × 3 =
// 18, so kPageControlBitmapCount must be at least 19.
bool HVGLMultiViewerRenderer::setPageControlBitmaps(const std::vector<YBitmap*>& bitmaps)
{
    if (!pager_ || bitmaps.size() < size_t(kPageControlBitmapCount)) return false;
    pager_->setPageImage(bitmaps[0], false);
    pager_->setPagePressedImage(bitmaps[1], false);
    pager_->setPageHoverImage(bitmaps[2], false);
    pager_->setPageImage(bitmaps[3], true);
    pager_->setPagePressedImage(bitmaps[4], true);
    pager_->setPageHoverImage(bitmaps[5], true);
    pager_->setNavigationBackground(bitmaps[6]);
    YGLButton* buttons[4] = {pager_->firstPageButton(), pager_->previousPageButton(), pager_->nextPageButton(),
                             pager_->lastPageButton()};
    for (size_t i = 0; i < 4; ++i) {
        // An absent button leaves its three entries unused and does not shift the others: the
        // next-page button, i = 2, reads 13, 14 and 15 either way.
        if (!buttons[i]) continue;
        buttons[i]->setImageBitmap(bitmaps[7 + 3 * i], false);
        buttons[i]->setFourthLayerBitmap(bitmaps[8 + 3 * i], false);
        buttons[i]->setSecondLayerBitmap(bitmaps[9 + 3 * i], false);
    }
    pager_->setButtonsMargins({5, 10, 10});
    return true;
}

void HVGLMultiViewerRenderer::setBackground(YColor* color)
{
    // The tree and its sprite are made and released together, so one test covers both.
    if (!backgroundTree_) return;
    backgroundSprite_->setVisible(false);
    backgroundTree_->setClearColor(color);
}

void HVGLMultiViewerRenderer::setInfoPanelBackground(YBitmap* bitmap)
{
    if (infoPanel_) infoPanel_->setBackground(bitmap);
}

void HVGLMultiViewerRenderer::setPageFadeColor(YColor* color)
{
    if (pager_) pager_->setCrossFadeColor(color);
}

void HVGLMultiViewerRenderer::setPageLabelColor(YColor* color)
{
    if (pager_) pager_->setIndicatorTextColor(color);
}

void HVGLMultiViewerRenderer::setTitleColor(YColor* color)
{
    look_.setTitleColor(color);
    forEachItem([color](HVGLMultiViewerItem* item) { item->titleLabel()->setTextColor(color); });
}

void HVGLMultiViewerRenderer::setSubtitleColor(YColor* color)
{
    look_.setSubtitleColor(color);
    forEachItem([color](HVGLMultiViewerItem* item) { item->subtitleLabel()->setTextColor(color); });
}

void HVGLMultiViewerRenderer::setHighlightColor(YColor* color)
{
    look_.setHighlightColor(color);
    forEachItem([color](HVGLMultiViewerItem* item) { item->highlight()->setColor(color); });
}

void HVGLMultiViewerRenderer::setPlaceholderColor(YColor* color)
{
    look_.setPlaceholderColor(color);
    forEachItem([color](HVGLMultiViewerItem* item) { item->placeholder()->setColor(color); });
}

// --- Per item.

void HVGLMultiViewerRenderer::setTitle(int32_t index, YString* text)
{
    HVGLMultiViewerItem* item = itemAt(index);
    if (!item) return;
    item->titleLabel()->setText(text);
    // Sizes measured for the old text must be forgotten before the layout asked for below, which
    // would otherwise work with them.
    item->forgetTextSizes();
    pager_->requestLayout(true);
}

void HVGLMultiViewerRenderer::setSubtitle(int32_t index, YString* text)
{
    HVGLMultiViewerItem* item = itemAt(index);
    if (!item) return;
    item->subtitleLabel()->setText(text);
    item->forgetTextSizes();
    pager_->requestLayout(true);
}

void HVGLMultiViewerRenderer::setUserIcon(int32_t index, YBitmap* bitmap)
{
    HVGLMultiViewerItem* item = itemAt(index);
    if (!item) return;
    item->userIcon()->setBitmap(bitmap);
    pager_->requestLayout(true);
}

void HVGLMultiViewerRenderer::setSpinnerVisible(int32_t index, bool visible)
{
    if (HVGLMultiViewerItem* item = itemAt(index)) item->spinner()->setVisible(visible);
}

void HVGLMultiViewerRenderer::setErrorIconVisible(int32_t index, bool visible)
{
    if (HVGLMultiViewerItem* item = itemAt(index)) item->errorIcon()->setVisible(visible);
}

void HVGLMultiViewerRenderer::startFramebufferReload(int32_t index)
{
    if (HVGLMultiViewerItem* item = itemAt(index)) item->requestReload();
}

// --- Error text.

void HVGLMultiViewerRenderer::setErrorText(YString* text)
{
    if (!overlayTree_) return;
    // Null hides the label but keeps it for the next text; the label is first made when there is a
    // text to show.
    if (!text) {
        if (errorLabel_) errorLabel_->setVisible(false);
        return;
    }
    if (errorLabel_) {
        errorLabel_->setVisible(true);
    } else {
        errorLabel_ = YGLTextLabel::create(renderManager_.get());
        overlayTree_->addChild(errorLabel_.get());
    }
    // The text goes in before the centring, which reads the label's current text size.
    errorLabel_->setText(text);
    centreErrorText(pager_->frame());
}

// Only the rectangle's size counts, not its origin. A 200 × 20 text in 600 × 400 lands at (200,
// 190). The negated tests also turn away a NaN size, and an empty area leaves the label where it
// was.
void HVGLMultiViewerRenderer::centreErrorText(YRect rect)
{
    if (!(rect.width > 0) || !(rect.height > 0) || !errorLabel_) return;
    YSize size = errorLabel_->currentTextSize();
    errorLabel_->setFrame({(rect.width - size.width) * 0.5, (rect.height - size.height) * 0.5, size.width, size.height});
}

// --- The view.

void HVGLMultiViewerRenderer::setFrame(float backingScale, float bitmapScale, float textScale, YRect bounds)
{
    if (!renderManager_) return;
    requestStateReset();
    // The scales are set before any frame and before the error text is measured again below.
    renderManager_->setContentsScale(backingScale);
    renderManager_->setBitmapScale(bitmapScale);
    renderManager_->setTextScale(textScale);
    if (YGLNotifierRenderer* root = YCastPtr<YGLNotifierRenderer>(renderManager_->root())) {
        // One area is given in pixels and the other in points: bounds of 600 × 400 at a backing
        // scale of 2 give 1200 × 800 here.
        root->setSecondAreaRect({0, 0, bounds.width * backingScale, bounds.height * backingScale});
        root->setAreaRect(bounds);
        root->setFrame(bounds);
    }
    backgroundTree_->setFrame(bounds);
    backgroundSprite_->setFrame(bounds);
    pager_->setFrame(bounds);
    overlayTree_->setFrame(bounds);
    infoPanel_->setMargins({0, 10, 0, 10});
    // A hidden label can be skipped, because setErrorText centres it when it is shown again.
    if (errorLabel_ && errorLabel_->isVisible()) centreErrorText(bounds);
    // A new frame is followed directly, without animation.
    pager_->requestLayout(false);
}

void HVGLMultiViewerRenderer::commitTransactions()
{
    if (renderManager_) renderManager_->commitTransactions();
}

// First lets each item in view take in its new content, then picks the smaller or the larger kind
// of redraw, and last lets the manager draw. The result is the manager's own answer, not whether a
// tile changed.
bool HVGLMultiViewerRenderer::renderFrame()
{
    if (!renderManager_) return false;
    bool updated = false, reportsArea = true, sizeChanged = false;
    {
        // The scene's lock before any layer's, as in the drawing pass.
        std::lock_guard<YMutexInline> guard(renderManager_->mutex());
        const YMutableArray* children = pager_->appliedChildren();
        YSmartPtr<YArray> list = children ? YArray::arrayWithArray(children) : YArray::array();
        for (uint64_t i = 0; i < list->count(); ++i) {
            HVGLMultiViewerItem* item = YCastPtr<HVGLMultiViewerItem>(list->objectAtIndex(i));
            // Items outside the visible area are not updated in this pass.
            if (!item || pager_->isCulled(item->worldBoundingBox())) continue;
            bool itemReportsArea = false;
            // sizeChanged is one flag shared by all items, so this counts on updateLayers raising
            // it and never lowering it again.
            if (item->updateLayers(&sizeChanged, &itemReportsArea)) {
                updated = true;
                // Only items that changed have a say. If three tiles changed and one of them
                // reports no area, this ends false and the whole wall is redrawn.
                reportsArea = reportsArea && itemReportsArea;
            }
        }
        if (sizeChanged) pager_->setRelayoutOnPrepare();
    }
    // Changed framebuffer tiles alone are drawn by themselves (where the view keeps its pixels);
    // any other change, or a change of size, draws the whole wall.
    if (updated) {
        if (reportsArea && !sizeChanged) renderManager_->setNeedsUpdate();
        else renderManager_->setNeedsRedraw();
    }
    return renderManager_->renderFrame();
}

void HVGLMultiViewerRenderer::processEvent(YGLEvent* event)
{
    if (!event || !renderManager_ || zoomTransition_) return;
    const YGLMouseEvent* mouse = YCastPtr<YGLMouseEvent>(event);
    // Moving the mouse over a zoomed item brings its info panel up again. showInfoForItem ignores
    // a null item, so the index needs no test here.
    if (zoomed_ && mouse && mouse->kind == YGLMouseEvent::kMove) showInfoForItem(itemAt(selectedIndex_));
    renderManager_->dispatchEvent(event);
}

void HVGLMultiViewerRenderer::mouseExited()
{
    // (-1, -1) lies outside bounds that start at the origin, so nothing there is under the mouse
    // any more. It goes straight to the manager, past processEvent, and so works during a zoom too
    // and does not bring up the info panel.
    if (renderManager_) renderManager_->dispatchEvent(YGLMouseEvent::createMove(-1, -1).get());
}

// --- Selection.

void HVGLMultiViewerRenderer::selectIndex(int32_t index)
{
    // Moves the highlight and stores the index without telling selectedItemChanged; the caller
    // does that. An index out of range leaves no item highlighted.
    if (HVGLMultiViewerItem* old = itemAt(selectedIndex_)) old->setHighlighted(false);
    selectedIndex_ = index;
    if (HVGLMultiViewerItem* item = itemAt(index)) item->setHighlighted(true);
}

// Tells the observers only when there was a selection, so repeated taps on empty space report
// once. The index is already -1 when they are called.
void HVGLMultiViewerRenderer::clearSelection()
{
    if (selectedIndex_ < 0) return;
    if (HVGLMultiViewerItem* old = itemAt(selectedIndex_)) old->setHighlighted(false);
    selectedIndex_ = -1;
    selectedItemChanged.call(-1);
}

void HVGLMultiViewerRenderer::showInfoForItem(HVGLMultiViewerItem* item)
{
    if (!item || !infoPanel_) return;
    infoPanel_->setIconBitmap(item->userIcon()->bitmap().get());
    infoPanel_->setTitle(item->titleLabel()->text().get());
    infoPanel_->setSubtitle(item->subtitleLabel()->text().get());
    infoPanel_->show(kInfoFadeIn, kInfoHold, kInfoFadeOut);
    // The pager answers through frameObservers, and onPagerFrameChanged then lays the panel out in
    // the pager's frame.
    pager_->requestFrameNotice();
}

// Reports the stop even when no slideshow was running. Callers must know that slideshow_ is still
// set.
void HVGLMultiViewerRenderer::stopSlideshow()
{
    slideshow_->stop();
    slideshowStopped.call();
}

void HVGLMultiViewerRenderer::setSlideshowPeriod(double seconds)
{
    if (!slideshow_ || !renderManager_) return;
    // Zero, a negative number or NaN stops the slideshow, and this way of stopping does not call
    // slideshowStopped. A positive period is set before the start.
    if (seconds > 0) {
        slideshow_->setPeriod(float(seconds));
        slideshow_->start();
    } else {
        slideshow_->stop();
    }
}

// Zoomed, a page is an item, so the step goes through moveSelection to keep the selection in line.
// In the grid it wraps: with 3 pages, page 2 is followed by page 0. One page or none leaves
// nothing to do.
void HVGLMultiViewerRenderer::nextPage()
{
    if (!pager_ || !renderManager_) return;
    if (zoomed_) {
        moveSelection(kRight, true);
        return;
    }
    int64_t pages = pager_->pageCount();
    if (pages <= 1) return;
    int64_t page = pager_->currentPage();
    if (page + 1 < pages) pager_->scrollToPage(page + 1, HVGLMultiViewerPager::kPageMoveSeconds, 0);
    else pager_->setCurrentPage(0, HVGLMultiViewerPager::kPageMoveSeconds, 0);
}

void HVGLMultiViewerRenderer::previousPage()
{
    if (!pager_ || !renderManager_) return;
    if (zoomed_) {
        moveSelection(kLeft, true);
        return;
    }
    int64_t pages = pager_->pageCount();
    if (pages <= 1) return;
    int64_t page = pager_->currentPage();
    // At or below 0 the step wraps to the last page, which also covers a current page below 0.
    if (page <= 0) pager_->setCurrentPage(pages - 1, HVGLMultiViewerPager::kPageMoveSeconds, 0);
    else pager_->scrollToPage(page - 1, HVGLMultiViewerPager::kPageMoveSeconds, 0);
}

void HVGLMultiViewerRenderer::moveSelection(int32_t direction, bool animated)
{
    int32_t n = itemsCount();
    if (!renderManager_ || zoomTransition_ || n == 0) return;
    // Without a valid selection the move needs a starting point. With a 4 × 3 grid on page 1 that
    // is index 12, held to the last item when there are fewer.
    if (!inRange(selectedIndex_)) {
        // The first item of the current page; a page before any layout counts as the first.
        YIntSize grid = pager_->gridSize();
        int64_t perPage = std::max<int64_t>(grid.width, 1) * std::max<int64_t>(grid.height, 1);
        int64_t first = perPage * std::max<int64_t>(pager_->currentPage(), 0);
        selectedIndex_ = int32_t(std::min<int64_t>(first, n - 1));
    }
    // The move may change the page, and onCurrentPageChanged would take that for the user paging
    // away and clear the selection. The flag holds this off until the move is done.
    followPages_ = false;
    if (zoomed_) moveZoomed(direction, n);
    else moveInGrid(direction, n, animated);
    followPages_ = true;
    // Called even when the index stayed the same, as for up in the top row.
    selectedItemChanged.call(selectedIndex_);
}

// With one item a page, the item's index is also its page. s refers to selectedIndex_ itself, so
// the index is already right when the pager reports the page; onCurrentPageChanged then moves the
// pager's zoom target. Up and down do nothing here.
void HVGLMultiViewerRenderer::moveZoomed(int32_t direction, int32_t n)
{
    int32_t& s = selectedIndex_;
    float t = HVGLMultiViewerPager::kPageMoveSeconds;
    if (direction == kRight) {
        bool wrapped = s + 1 >= n;
        s = wrapped ? 0 : s + 1;
        // A single item wraps onto itself and needs no page change.
        if (n > 1) {
            if (wrapped) pager_->setCurrentPage(0, t, 0);
            else pager_->scrollToPage(s, t, 0);
        }
    } else if (direction == kLeft) {
        bool wrapped = s - 1 < 0;
        s = wrapped ? n - 1 : s - 1;
        if (n > 1) {
            if (wrapped) pager_->setCurrentPage(n - 1, t, 0);
            else pager_->scrollToPage(s, t, 0);
        }
    }
}

// Left and right run through the whole list and wrap at its ends; up and down stay on the page.
// With 7 items in 4 columns and 3 rows, up from 5 gives 1, and down from 3 gives 6, because 7 is
// past the last item.
void HVGLMultiViewerRenderer::moveInGrid(int32_t direction, int32_t n, bool animated)
{
    int32_t old = selectedIndex_, s = old;
    HVGLMultiViewerGridPosition from = pager_->gridPosition(old);
    YIntSize grid = pager_->gridSize();
    // The grid is (0, 0) before the first layout; a floor of 1 matches how gridPosition counts
    // then.
    int64_t columns = std::max<int64_t>(grid.width, 1), rows = std::max<int64_t>(grid.height, 1);
    bool wrapped = false;
    if (direction == kLeft) {
        wrapped = s - 1 < 0;
        s = wrapped ? n - 1 : s - 1;
    } else if (direction == kRight) {
        wrapped = s + 1 >= n;
        s = wrapped ? 0 : s + 1;
    } else if (direction == kUp && from.row >= 1) {
        s = int32_t(std::max<int64_t>(s - columns, 0));
    } else if (direction == kDown && from.row < rows - 1) {
        s = int32_t(std::min<int64_t>(s + columns, n - 1));
    }
    int64_t newPage = pager_->gridPosition(s).page;
    // The first test also brings the selection back into view when the pager shows a page other
    // than the one it is on.
    if (pager_->currentPage() != newPage || newPage != from.page) {
        if (!animated) pager_->setPage(newPage);
        else if (wrapped) pager_->setCurrentPage(newPage, HVGLMultiViewerPager::kPageMoveSeconds, 0);
        else pager_->scrollToPage(newPage, HVGLMultiViewerPager::kPageMoveSeconds, 0);
    }
    // Off first, then on: if the index did not change, the item still ends up highlighted.
    if (HVGLMultiViewerItem* item = itemAt(old)) item->setHighlighted(false);
    selectedIndex_ = s;
    if (HVGLMultiViewerItem* item = itemAt(s)) item->setHighlighted(true);
}

// Toggles between grid and zoom. Zooming in hides each item but the selected one; zooming out
// shows them all. The selection is kept both ways.
void HVGLMultiViewerRenderer::zoomSelectedItem()
{
    if (!renderManager_ || zoomTransition_ || !inRange(selectedIndex_)) return;
    HVGLMultiViewerItem* selected = itemAt(selectedIndex_);
    bool zoomingIn = !zoomed_;
    forEachItem([&](HVGLMultiViewerItem* item) {
        if (!zoomingIn || item != selected) item->setShown(!zoomingIn, kFadeSeconds);
    });
    // Reads zoomed_ before it flips on the next line: still false when zooming in, which hides the
    // navigation, and true when zooming out, which shows it.
    if (YGLPageNavHolder* navigation = pager_->navigationHolder()) navigation->setVisible(zoomed_);
    // Set before the pager is told, so that a page change that follows takes the branch in
    // onCurrentPageChanged for the new state.
    zoomed_ = zoomingIn;
    if (zoomingIn) {
        pager_->setZoomedItem(selected);
        showInfoForItem(selected);
    } else {
        pager_->setZoomedItem(nullptr);
        infoPanel_->fadeOut(0);
    }
    // From here until onZoomTransitionFinished, a second zoom and the other guarded calls return
    // early. The pager ends this state by reporting the end of the zoom.
    zoomTransition_ = true;
    pager_->requestLayout(true);
    stopSlideshow();
}

void HVGLMultiViewerRenderer::cancelSelection()
{
    // Leaves the zoom but keeps the selection; it takes another call, once the zoom out has ended,
    // to clear it.
    if (zoomed_) zoomSelectedItem();
    else onEmptyAreaTapped();
}

// With nothing selected the index is -1, which removeItem refuses.
void HVGLMultiViewerRenderer::removeSelectedItem() { removeItem(selectedIndex_); }

// Keeps the selection on a sensible item. Removing the selected one passes the selection to the
// item that moves into its place, or to the new last one: of 5 items with 4 selected, removing 4
// selects 3. Removing an earlier one only lowers the index, so the same item stays selected.
void HVGLMultiViewerRenderer::removeItem(int32_t index)
{
    if (!renderManager_ || index < 0 || zoomTransition_ || index >= itemsCount()) return;
    // Holds the item until dropItem has detached it, as the list lets go of it on the next line.
    YSmartPtr<HVGLMultiViewerItem> removed(itemAt(index));
    items_->removeObjectAtIndex(uint64_t(index));
    if (removed) dropItem(removed.get());
    int32_t remaining = itemsCount();
    if (index == selectedIndex_) {
        if (selectedIndex_ >= remaining) {
            if (remaining == 0) {
                selectedIndex_ = -1;
                // No item is left to zoom, so the zoom is cleared outright instead of animated
                // back.
                if (zoomed_) {
                    zoomed_ = false;
                    pager_->clearZoom();
                    infoPanel_->fadeOut(0);
                }
            } else {
                selectedIndex_ = remaining - 1;
            }
        }
        // Uses the index settled above. Only the grid shows a highlight; when zoomed, the next
        // line hands the zoom to the item now at that index.
        if (HVGLMultiViewerItem* item = itemAt(selectedIndex_); item && !zoomed_) item->setHighlighted(true);
        if (zoomed_) pager_->setZoomedItem(itemAt(selectedIndex_));
    } else if (index < selectedIndex_) {
        --selectedIndex_;
    }
    pager_->requestLayout(true);
    stopSlideshow();
    itemRemoved.call(index);
    // Called for each removal, since the same index may now stand for another item.
    selectedItemChanged.call(selectedIndex_);
}

// --- Pager observers.

void HVGLMultiViewerRenderer::onPageCountChanged(YGLPageRenderTree*, int64_t pages)
{
    pageNumberChanged.call(int32_t(pages));
}

// When zoomed, paging is how the selection moves, so index, zoom target and info panel follow the
// page. In the grid, paging clears the selection unless moveSelection caused it.
void HVGLMultiViewerRenderer::onCurrentPageChanged(YGLPageRenderTree*, int64_t page)
{
    if (zoomed_) {
        // One item a page.
        selectedIndex_ = int32_t(page);
        selectedItemChanged.call(selectedIndex_);
        HVGLMultiViewerItem* item = itemAt(selectedIndex_);
        // The test matters: passing null to setZoomedItem would start a zoom out.
        if (item) pager_->setZoomedItem(item);
        showInfoForItem(item);
        return;
    }
    if (followPages_) clearSelection();
}

void HVGLMultiViewerRenderer::onEmptyAreaTapped()
{
    // During a zoom or with an item zoomed, the selection has to stay, as zoomSelectedItem needs
    // it to get back out.
    if (zoomTransition_ || zoomed_) return;
    clearSelection();
}

void HVGLMultiViewerRenderer::onZoomTransitionFinished() { zoomTransition_ = false; }

void HVGLMultiViewerRenderer::onPagerFrameChanged(YRect frame)
{
    if (infoPanel_) infoPanel_->layout(frame);
}

// --- Item observers.

void HVGLMultiViewerRenderer::onItemScaleChanged(HVGLMultiViewerItem* item, float scale)
{
    // The index is looked up at the time of the call, so removals before it are accounted for. An
    // item that is not on the list, such as one still being set up in makeItem, is not reported.
    int64_t index = indexOf(item);
    if (index >= 0) itemScaleChanged.call(int32_t(index), scale);
}

void HVGLMultiViewerRenderer::onItemTapped(HVGLMultiViewerItem* item)
{
    int64_t index = indexOf(item);
    // A tap on the item already selected changes nothing and is not reported again.
    if (index < 0 || index == selectedIndex_) return;
    selectIndex(int32_t(index));
    selectedItemChanged.call(selectedIndex_);
}

// Only reports the index; no zoom is started here.
void HVGLMultiViewerRenderer::onItemDoubleTapped(HVGLMultiViewerItem* item)
{
    int64_t index = indexOf(item);
    if (index >= 0) itemDoubleClicked.call(int32_t(index));
}
