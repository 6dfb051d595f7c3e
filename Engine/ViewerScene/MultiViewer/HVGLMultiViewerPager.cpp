/*
 * Lays the viewer's items out as a paged grid and zooms one of them to a full page and back.
 * Setters submit properties, setValueForProperty turns them into fields, and prepare runs a
 * pending layout before drawing. zoomMode_ is 0 for the grid and for a zoom-in still moving, 1
 * once an item fills the page, and 2 from a zoom-out request to the next layout. zoomTarget_ is
 * the item zooming in, while zoomedItem_ stays set through the zoom-out. The zoom calls ask for no
 * layout themselves, so requestLayout has to follow them.
 */
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerPager.h"

#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerItem.h"

#include "ZoduDideruz/GLToolkit/YGLBar.h"
#include "ZoduDideruz/GLToolkit/YGLPageNavHolder.h"
#include "ZoduDideruz/GLToolkit/YGLRectValue.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLTapEvent.h"
#include "ZoduDideruz/GLToolkit/YGLYIntSizeValue.h"
#include "ZoduDideruz/GLToolkit/YGLYPointValue.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"

#include "RizuDuvadudova/YNumber.h"

#include <algorithm>
#include <cmath>

const YClassName HVGLMultiViewerPager::kClassName = "HVGLMultiViewerPager";

namespace {

double numberOr(const YObject* value, double fallback)
{
    const YNumber* number = YCastPtr<YNumber>(value);
    return number ? number->doubleValue() : fallback;
}

// The items among the applied children, in order.
std::vector<HVGLMultiViewerItem*> itemsOf(const YMutableArray* children)
{
    std::vector<HVGLMultiViewerItem*> items;
    for (uint64_t i = 0; children && i < children->count(); ++i)
        if (HVGLMultiViewerItem* item = YCastPtr<HVGLMultiViewerItem>(children->objectAtIndex(i))) items.push_back(item);
    return items;
}

} // namespace

YSmartPtr<HVGLMultiViewerPager> HVGLMultiViewerPager::create(YGLRenderManager* manager)
{
    YSmartPtr<HVGLMultiViewerPager> pager = YMake<HVGLMultiViewerPager>();
    pager->setDefaultsFromRenderManager(manager);
    return pager;
}

HVGLMultiViewerPager::~HVGLMultiViewerPager()
{
    zoomTarget_ = nullptr;
    zoomedItem_ = nullptr;
    emptyTapObservers.clear();
    zoomFinishedObservers.clear();
    frameObservers.clear();
}

void* HVGLMultiViewerPager::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLPageRenderTree::cast(name);
}

// --- Properties.

bool HVGLMultiViewerPager::setValueForProperty(YObject* value, int32_t key)
{
    switch (key) {
    case kLayoutRequestKey: {
        needsLayout_ = true;
        const YNumber* animated = YCastPtr<YNumber>(value);
        // Requests made before the same pass are merged: true followed by false still animates. A
        // value that is no number switches the animation off, whatever was asked before.
        layoutAnimated_ = animated ? (layoutAnimated_ || animated->boolValue()) : false;
        return true;
    }
    case kBottomInsetKey:
        bottomInset_ = numberOr(value, 0);
        return true;
    case kItemWidthFactorKey:
        itemWidthFactor_ = numberOr(value, 0);
        return true;
    case kGridSizeKey: {
        const YGLYIntSizeValue* size = YCastPtr<YGLYIntSizeValue>(value);
        gridSize_ = size ? size->value() : YIntSize{};
        return true;
    }
    case kPerformLayoutKey:
        // A zoom-out lays out twice. The first pass puts the other items into the grid at once and
        // keeps the zoomed one at page size, and the second sends that item from there to its
        // tile. zoomMode_ stays 2 during the first pass so that showZoomPage jumps instead of
        // scrolling.
        if (zoomMode_ == 2) {
            layoutItems(false, zoomedItem_.get());
            zoomMode_ = 0;
        }
        layoutItems(layoutAnimated_, zoomTarget_.get());
        return true;
    case kTellFrameKey:
        frameObservers.call(appliedFrame());
        return true;
    case kFrameNoticeKey:
        frameNotice_ = true;
        return true;
    case kZoomTargetKey:
        zoomTarget_ = YCastPtr<HVGLMultiViewerItem>(value);
        // A null value clears only zoomTarget_. zoomedItem_ is kept because the zoom-out still has
        // to know which item to shrink and to draw on top.
        if (zoomTarget_) zoomedItem_ = zoomTarget_;
        return true;
    case kZoomOutKey:
        zoomMode_ = 2;
        return true;
    case kClearZoomKey:
        zoomTarget_ = nullptr;
        zoomedItem_ = nullptr;
        zoomMode_ = 0;
        return true;
    // A submitted value is accepted and ignored, since zoomedItem_ is set through kZoomTargetKey.
    case kZoomedItemKey:
        return true;
    default:
        return YGLPageRenderTree::setValueForProperty(value, key);
    }
}

YSmartPtr<YObject> HVGLMultiViewerPager::valueForProperty(int32_t key) const
{
    switch (key) {
    case kBottomInsetKey: return YNumber::numberWithDouble(bottomInset_);
    case kItemWidthFactorKey: return YNumber::numberWithDouble(itemWidthFactor_);
    case kGridSizeKey: return YGLYIntSizeValue::create(gridSize_);
    case kZoomTargetKey: return zoomTarget_;
    case kZoomedItemKey: return zoomedItem_;
    default: return YGLPageRenderTree::valueForProperty(key);
    }
}

// --- Operations.

void HVGLMultiViewerPager::requestLayout(bool animated)
{
    submitProperty(YNumber::numberWithBool(animated).get(), kLayoutRequestKey);
}

void HVGLMultiViewerPager::setBottomInset(double inset)
{
    submitProperty(YNumber::numberWithDouble(inset).get(), kBottomInsetKey);
}

double HVGLMultiViewerPager::bottomInset() const { return numberOr(pendingProperty(kBottomInsetKey).get(), 0); }

void HVGLMultiViewerPager::setItemWidthFactor(double factor)
{
    submitProperty(YNumber::numberWithDouble(factor).get(), kItemWidthFactorKey);
}

double HVGLMultiViewerPager::itemWidthFactor() const
{
    return numberOr(pendingProperty(kItemWidthFactorKey).get(), 0);
}

YIntSize HVGLMultiViewerPager::gridSize() const
{
    YSmartPtr<YObject> value = pendingProperty(kGridSizeKey);
    const YGLYIntSizeValue* size = YCastPtr<YGLYIntSizeValue>(value.get());
    return size ? size->value() : YIntSize{};
}

HVGLMultiViewerGridPosition HVGLMultiViewerPager::gridPosition(int64_t index) const
{
    YIntSize grid = gridSize();
    // A grid of 0 x 0, which gridSize() gives when there is no value, counts as 1 x 1 and so
    // avoids a division by zero. With 3 columns and 2 rows, index 8 falls on page 1 with a rest of
    // 2: row 0, column 2.
    int64_t columns = std::max<int64_t>(grid.width, 1), rows = std::max<int64_t>(grid.height, 1);
    int64_t perPage = columns * rows;
    HVGLMultiViewerGridPosition position;
    position.page = index / perPage;
    int64_t rest = index - perPage * position.page;
    position.row = rest / columns;
    position.column = rest % columns;
    return position;
}

void HVGLMultiViewerPager::requestFrameNotice() { submitProperty(nullptr, kFrameNoticeKey); }

void HVGLMultiViewerPager::setZoomedItem(HVGLMultiViewerItem* item)
{
    if (item) {
        // The highlight goes off before the zoom-in; onItemTransactionFinished shows it again
        // after an animated zoom-out.
        item->setHighlighted(false);
        submitProperty(item, kZoomTargetKey);
        return;
    }
    submitProperty(nullptr, kZoomOutKey);
    submitProperty(nullptr, kZoomTargetKey);
}

// Drops the whole zoom state but leaves the tiles where they are until a layout is requested.
void HVGLMultiViewerPager::clearZoom() { submitProperty(nullptr, kClearZoomKey); }

bool HVGLMultiViewerPager::isZoomItem(const YObject* object) const
{
    // While a target is pending it alone decides; the item zooming out counts only when there is
    // no target.
    YSmartPtr<YObject> target = pendingProperty(kZoomTargetKey);
    if (YCastPtr<HVGLMultiViewerItem>(target.get())) return object && target.get() == object;
    YSmartPtr<YObject> zoomed = pendingProperty(kZoomedItemKey);
    return object && YCastPtr<HVGLMultiViewerItem>(zoomed.get()) && zoomed.get() == object;
}

bool HVGLMultiViewerPager::meetsPage(YRect rect, YPoint offset, YRect frame) const
{
    // The content offset is the centre of the visible page, not its corner. With a frame 328 wide,
    // page 1 has the offset 492 and covers x from 328 to 656.
    YRect page{offset.x - frame.width / 2, offset.y - frame.height / 2, frame.width, frame.height};
    return YRectsIntersect(rect, page);
}

bool HVGLMultiViewerPager::intersectsVisiblePage(YRect rect) const
{
    return meetsPage(rect, contentOffset(), frame());
}

bool HVGLMultiViewerPager::intersectsVisiblePageApplied(YRect rect) const
{
    return meetsPage(rect, appliedContentOffset(), appliedFrame());
}

void HVGLMultiViewerPager::addItemObserver(HVGLMultiViewerItem* item)
{
    if (!item) return;
    item->setPager(this);
    item->transactionFinished.addSynchronous(this, &HVGLMultiViewerPager::onItemTransactionFinished);
}

void HVGLMultiViewerPager::removeItemObserver(HVGLMultiViewerItem* item)
{
    if (!item) return;
    item->transactionFinished.removeTarget(this);
    // The item may already have been given to another pager, and that link must not be cut.
    if (item->pager() == this) item->setPager(nullptr);
}

int64_t HVGLMultiViewerPager::storedPage() const
{
    YSmartPtr<YObject> page = YGLPageRenderTree::valueForProperty(kPageKey);
    const YNumber* number = YCastPtr<YNumber>(page.get());
    return number ? number->longLongValue() : kNoPage;
}

// --- Layout.

double HVGLMultiViewerPager::bestTileWidth(double width, double height, int64_t count, double footer)
{
    // Tries c lines of tiles across the shorter side, from at most the root of count down to 1,
    // and keeps the widest tile that fits. A count of 0 or less tries nothing and yields the
    // minimum width.
    int64_t root = int64_t(std::sqrt(double(std::max<int64_t>(count, 0))));
    bool wide = width > height;
    double slot = wide ? kMinimumTileWidth * kTileAspect + footer + kGap : kMinimumTileWidth + kGap;
    int64_t candidates = std::min<int64_t>(root, int64_t(std::trunc((width + kGap) / slot)));
    double best = kMinimumTileWidth;
    for (int64_t c = candidates; c >= 1; --c) {
        int64_t rows = wide ? c : (count + c - 1) / c;
        int64_t columns = wide ? (count + c - 1) / c : c;
        // There is one gap more than there are tiles, because both edges have one. If the gap is
        // 14, the aspect 0.75 and the footer 35, one item in 328 x 360 gets 300 by width and (332
        // - 35) / 0.75 = 396 by height, so 300 counts.
        double byWidth = (width - double(columns + 1) * kGap) / double(columns);
        double byHeight = ((height - double(rows + 1) * kGap) / double(rows) - footer) / kTileAspect;
        best = std::max(best, std::min(byWidth, byHeight));
    }
    return best;
}

// The height of the page dots' bar: its background, else an off-page dot, in points.
double HVGLMultiViewerPager::navigationHeight() const
{
    if (YGLBar* bar = navigationBar()) {
        double height = double(bar->scaledBitmapSize().height);
        if (height > 0) return height;
    }
    YSmartPtr<YBitmap> dot = pageImage(false);
    if (!dot) return 0;
    // A scale of 0 falls back to 1 so that the division holds. A dot 15 pixels high at scale 2
    // gives 7 points.
    double scale = appliedContentsScale() > 0 ? appliedContentsScale() : 1;
    return std::trunc(double(dot->size().height) / scale);
}

HVGLMultiViewerPager::Tiles HVGLMultiViewerPager::tilesFor(int64_t count, double footer) const
{
    YRect f = appliedFrame();
    double h1 = f.height - bottomInset_;
    Tiles tiles;
    // At full page a tile takes the whole frame less the inset. No strip is kept for the page
    // dots, which layoutNavigation hides in this mode, and header, columns and rows keep their
    // defaults.
    if (zoomMode_ == 1) {
        tiles.tileWidth = std::trunc(f.width);
        tiles.tileHeight = std::trunc(h1);
        tiles.areaY = f.y;
        tiles.areaHeight = h1;
        return tiles;
    }
    // y grows upwards, so the strip for the page dots lies at the low end of the frame and the
    // inset already taken off in h1 lies at the high end.
    tiles.header = navigationHeight() + buttonsMargins().bottom + 7;
    tiles.areaY = f.y + tiles.header;
    tiles.areaHeight = h1 - tiles.header;
    double w = f.width, h2 = tiles.areaHeight;
    double aw = w - 2 * kGap, ah = h2 - 2 * kGap;
    double b = bestTileWidth(w, h2, count, footer);
    // The cube lets the factor act gently at first: 0 gives the best-fit size, 0.5 only an eighth
    // of the way to the largest, and 1 the largest.
    double k3 = itemWidthFactor_ * itemWidthFactor_ * itemWidthFactor_;
    if (aw > ah) {
        // A wide area fixes the height first and derives the width; a tall one does the reverse.
        // hMax is the free height or, if the width runs out sooner, the tile height that aw
        // allows.
        double hMin = kTileAspect * b + footer;
        double hCap = std::max(hMin, ah);
        double hMax = aw < (hCap - footer) / kTileAspect ? kTileAspect * aw + footer : hCap;
        tiles.tileHeight = std::trunc(hMin + k3 * (hMax - hMin));
        tiles.tileWidth = std::trunc((tiles.tileHeight - footer) / kTileAspect);
    } else {
        double wMax = std::max(b, aw);
        if (kTileAspect * wMax + footer > ah) wMax = (ah - footer) / kTileAspect;
        tiles.tileWidth = std::trunc(b + k3 * (wMax - b));
        tiles.tileHeight = std::trunc(footer + kTileAspect * tiles.tileWidth);
    }
    // An area that cannot hold one tile still has one column and one row, so that pages and
    // grid positions stay defined.
    tiles.columns = std::max<int64_t>(1, int64_t(std::trunc((w - kGap) / (tiles.tileWidth + kGap))));
    tiles.rows = std::max<int64_t>(1, int64_t(std::trunc((h2 - kGap) / (tiles.tileHeight + kGap))));
    return tiles;
}

void HVGLMultiViewerPager::layoutItems(bool animated, HVGLMultiViewerItem* zoomItem)
{
    std::vector<HVGLMultiViewerItem*> items = itemsOf(appliedChildren());
    int64_t n = int64_t(items.size());
    double footer = 0;
    // The tallest footer counts for all items, so the grid has a single tile size.
    for (HVGLMultiViewerItem* item : items) footer = std::max(footer, item->footerHeight());
    YRect f = appliedFrame();
    double w = f.width, h1 = f.height - bottomInset_;
    Tiles tiles = tilesFor(n, footer);
    gridSize_ = {tiles.columns, tiles.rows};
    int64_t perPage = tiles.columns * tiles.rows;
    // Rounds up, so 7 items at 6 a page need 2 pages; no items give 0 pages and a content width of
    // 0.
    int64_t pages = (n + perPage - 1) / perPage;
    int64_t zoomPage = -1;
    if (n > 0) {
        // Spare room is shared evenly between the tiles and both edges. A 300 x 260 tile alone in
        // an area 328 wide and 360 high that starts at y 7 gets gaps of 14 and 50, which puts it
        // at x 14 and y 57.
        double hGap = (w - double(tiles.columns) * tiles.tileWidth) / double(tiles.columns + 1);
        double vGap = (tiles.areaHeight - double(tiles.rows) * tiles.tileHeight) / double(tiles.rows + 1);
        double top = tiles.areaY + tiles.areaHeight - tiles.tileHeight - vGap;
        for (int64_t i = 0; i < n; ++i) {
            HVGLMultiViewerItem* item = items[size_t(i)];
            int64_t page = i / perPage, rest = i % perPage;
            double x = double(page) * w + hGap + double(rest % tiles.columns) * (hGap + tiles.tileWidth);
            double y = top - double(rest / tiles.columns) * (vGap + tiles.tileHeight);
            YRect target = item == zoomItem ? YRect{double(page) * w, 0, w, h1}
                                            : YRect{x, y, tiles.tileWidth, tiles.tileHeight};
            // This has to come before placeItem, which may clear zoomedItem_. If several items
            // match, the last one sets the page.
            if (item == zoomedItem_.get() || item->isHighlighted()) zoomPage = page;
            placeItem(item, target, animated, zoomItem);
        }
    }
    applyContentRect({0, 0, double(pages) * w, tiles.header + tiles.areaHeight + bottomInset_});
    if (zoomPage >= 0 && zoomPage != storedPage()) showZoomPage(zoomPage);
}

void HVGLMultiViewerPager::placeItem(HVGLMultiViewerItem* item, YRect target, bool animated,
                                     HVGLMultiViewerItem* zoomItem)
{
    YGLRenderManager* manager = renderManager();
    YRect old = item->appliedFrame();
    auto whole = [](double v) { return int64_t(std::trunc(v)); };
    // An item with no frame yet, under one point wide or high, is placed at once instead of
    // growing out of nothing.
    bool sized = whole(old.width) != 0 && whole(old.height) != 0;
    // Only whole points count: going from 57.2 to 57.9 is no move, and the frame is then set
    // directly.
    bool moved = whole(old.x) != whole(target.x) || whole(old.y) != whole(target.y) ||
                 whole(old.width) != whole(target.width) || whole(old.height) != whole(target.height);
    if (animated && sized && moved && manager) {
        // zoomedItem_ is left alone on this path, because onItemTransactionFinished ends the zoom
        // when the move is over.
        manager->animatePropertyImmediately(item, YGLRectValue::create(old).get(), YGLRectValue::create(target).get(),
                                            YGLSprite::kFrameKey, true, kItemMoveSeconds, 0, YGLAnimationCurve());
        return;
    }
    // Without a move the item is in its tile at once, so its zoom-out ends here. The first pass of
    // a zoom-out hands the same item in as zoomItem and must not lose it.
    if (item != zoomItem && item == zoomedItem_.get()) zoomedItem_ = nullptr;
    // A move still running is stopped first, or it could write over the frame applied next.
    if (manager) manager->stopAnimations(item, YGLSprite::kFrameKey, kStopInPlace);
    item->applyFrame(target);
}

void HVGLMultiViewerPager::showZoomPage(int64_t page)
{
    double w = appliedFrame().width;
    YPoint offset = appliedContentOffset();
    YPoint to{double(page) * w + w * 0.5, offset.y};
    YGLRenderManager* manager = renderManager();
    if (zoomMode_ == 0 && manager) {
        manager->animatePropertyImmediately(this, YGLYPointValue::create(offset).get(), YGLYPointValue::create(to).get(),
                                            kContentOffsetKey, false, kPageMoveSeconds, 0, YGLAnimationCurve());
    } else {
        if (manager) manager->stopAnimations(this, kContentOffsetKey, kStopInPlace);
        applyContentOffset(to);
    }
    // Storing the page makes storedPage() match at the next layout, which then does not scroll
    // again.
    YGLPageRenderTree::setValueForProperty(YNumber::numberWithLongLong(page).get(), kPageKey);
}

// --- Frame passes and events.

YGLMatrix4 HVGLMultiViewerPager::prepare(YGLPrepareInfo* info)
{
    // The flag waits while an item is still on its way in or out, so this relayout does not cut
    // into the move.
    if (relayoutOnPrepare_ && (zoomMode_ == 1 || !zoomedItem_)) {
        needsLayout_ = true;
        relayoutOnPrepare_ = false;
    }
    YGLRenderManager* manager = renderManager();
    if (needsLayout_) {
        // This leads to the kPerformLayoutKey case, which reads layoutAnimated_, so the flags may
        // be reset only afterwards.
        if (manager) manager->applyPropertyNow(this, nullptr, kPerformLayoutKey);
        needsLayout_ = false;
        layoutAnimated_ = false;
    }
    if (frameNotice_) {
        // Reset before the observers run, so a notice raised by one of them is kept for the next
        // pass.
        frameNotice_ = false;
        if (manager) manager->applyPropertyNow(this, nullptr, kTellFrameKey);
    }
    return YGLPageRenderTree::prepare(info);
}

void HVGLMultiViewerPager::handleEvent(YGLHiLevelEvent* event)
{
    if (const YGLTapEvent* tap = YCastPtr<YGLTapEvent>(event)) {
        YRect f = frame();
        // A single tap outside the inset strip is reported; other taps also end here and do not
        // reach the base class.
        if (tap->tapCount == 1 && tap->location.y < f.y + f.height - bottomInset()) emptyTapObservers.call();
        return;
    }
    YGLPageRenderTree::handleEvent(event);
}

void HVGLMultiViewerPager::applyFrame(YRect rect)
{
    YGLPageRenderTree::applyFrame(rect);
    frameNotice_ = true;
}

void HVGLMultiViewerPager::renderChildren(YGLRenderInfo* info)
{
    HVGLMultiViewerItem* last = zoomMode_ == 1 ? nullptr : zoomedItem_.get();
    if (!last) {
        YGLPageRenderTree::renderChildren(info);
        return;
    }
    // The item zooming in or out is drawn above the others.
    YSmartPtr<HVGLMultiViewerItem> hold(last);
    const YMutableArray* list = appliedChildren();
    // The copied list and the extra reference keep the loop steady if drawing changes the
    // children.
    YSmartPtr<YArray> children = list ? YArray::arrayWithArray(list) : YArray::array();
    bool found = false;
    for (uint64_t i = 0; i < children->count(); ++i) {
        YGLSceneObject* child = YCastPtr<YGLSceneObject>(children->objectAtIndex(i));
        if (!child) continue;
        if (child == last) found = true;
        else renderNode(child, info);
    }
    if (found) renderNode(last, info);
}

void HVGLMultiViewerPager::layoutNavigation(YRect rect)
{
    YGLPageRenderTree::layoutNavigation(rect);
    // Runs after the base class's own layout so that hiding the dots has the last word.
    if (zoomTarget_ || zoomMode_ == 1)
        if (YGLPageNavHolder* navigation = navigationHolder()) navigation->applyVisible(false);
}

void HVGLMultiViewerPager::onItemTransactionFinished(YGLObject* object, int32_t key)
{
    if (key != YGLSprite::kFrameKey || !object) return;
    if (object == zoomTarget_.get()) {
        // The zoom-in has arrived. Mode 1 makes the next prepare lay out all tiles at page size.
        zoomMode_ = 1;
        needsLayout_ = true;
        zoomFinishedObservers.call();
    } else if (object == zoomedItem_.get()) {
        // Taken out of the field before the calls below, so that observers find the zoom ended
        // while the local reference keeps the item alive.
        YSmartPtr<HVGLMultiViewerItem> item = std::move(zoomedItem_);
        item->showHighlightNow();
        zoomFinishedObservers.call();
    }
}
