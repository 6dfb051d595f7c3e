#pragma once
// The multi-viewer's paged grid: a page render tree whose children are the thumbnails. It picks
// the tile size from the number of items, the shape of its frame and the user's width factor,
// places the items page by page (animated when asked), zooms one item to fill its page and back,
// and tells its observers about taps on empty space, the end of a zoom and its frame.
//
// Zoom modes: 0 grid, 1 zoomed (one item a page), 2 zoom out pending (the next layout first puts
// everything back directly, then animates into the grid).
//
// Keys: 51 layout request (YNumber bool animated; requests in one frame coalesce, animated when
// any asked), 52 bottom inset, 53 item width factor (YNumber doubles), 54 grid size
// (YGLYIntSizeValue), 55 performs the layout, 56 tells the frame observers, 57 asks for that at
// the next prepare pass, 58 zoom target (an item or none), 59 starts a zoom out, 60 clears the
// zoom, 61 the zoomed item (read only).

#include "ZoduDideruz/GLToolkit/YGLPageRenderTree.h"

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YIntSize.h"

#include <cstdint>

class HVGLMultiViewerItem;

// Where an item sits in the grid.
struct HVGLMultiViewerGridPosition {
    int64_t page = 0;
    int64_t column = 0;
    int64_t row = 0;
};

class HVGLMultiViewerPager : public YGLPageRenderTree {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kLayoutRequestKey = 51;
    static constexpr int32_t kBottomInsetKey = 52;
    static constexpr int32_t kItemWidthFactorKey = 53;
    static constexpr int32_t kGridSizeKey = 54;
    static constexpr int32_t kPerformLayoutKey = 55;
    static constexpr int32_t kTellFrameKey = 56;
    static constexpr int32_t kFrameNoticeKey = 57;
    static constexpr int32_t kZoomTargetKey = 58;
    static constexpr int32_t kZoomOutKey = 59;
    static constexpr int32_t kClearZoomKey = 60;
    static constexpr int32_t kZoomedItemKey = 61;

    // The gap between tiles and around them, the smallest tile width, and a tile's height per
    // point of width (its footer comes on top).
    static constexpr double kGap = 14;
    static constexpr double kMinimumTileWidth = 180;
    static constexpr double kTileAspect = 0.75;
    static constexpr float kItemMoveSeconds = 0.15f;
    static constexpr float kPageMoveSeconds = 0.25f;

    static YSmartPtr<HVGLMultiViewerPager> create(YGLRenderManager* manager);
    HVGLMultiViewerPager() = default;
    ~HVGLMultiViewerPager() override;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    YGLMatrix4 prepare(YGLPrepareInfo* info) override;
    void handleEvent(YGLHiLevelEvent* event) override;
    void applyFrame(YRect frame) override;
    void renderChildren(YGLRenderInfo* info) override;

    // The widest tile content that fits n items with footers m high into a w × h area; never
    // below the smallest tile width.
    static double bestTileWidth(double width, double height, int64_t count, double footer);

    void requestLayout(bool animated);
    void setBottomInset(double inset);
    double bottomInset() const;
    void setItemWidthFactor(double factor);
    double itemWidthFactor() const;
    // (columns, rows) as the newest layout left them; (0, 0) before the first.
    YIntSize gridSize() const;
    // Defined before any layout too: columns and rows count as at least 1.
    HVGLMultiViewerGridPosition gridPosition(int64_t index) const;
    void requestFrameNotice();
    // An item also loses its highlight; none starts the zoom out.
    void setZoomedItem(HVGLMultiViewerItem* item);
    void clearZoom();
    bool isZoomItem(const YObject* object) const;
    // The visible page (the frame's size centred on the content offset) meets the rectangle:
    // from the newest values, and from the applied ones.
    bool intersectsVisiblePage(YRect rect) const;
    bool intersectsVisiblePageApplied(YRect rect) const;
    // Makes the pager the item's pager and follows the end of its frame animations.
    void addItemObserver(HVGLMultiViewerItem* item);
    void removeItemObserver(HVGLMultiViewerItem* item);
    // Asks for a new layout at the next prepare pass that allows one (an item changed size).
    void setRelayoutOnPrepare() { relayoutOnPrepare_ = true; }

    int32_t zoomMode() const { return zoomMode_; }
    HVGLMultiViewerItem* appliedZoomTarget() const { return zoomTarget_.get(); }
    HVGLMultiViewerItem* appliedZoomedItem() const { return zoomedItem_.get(); }
    bool isZoomedPresentation() const { return zoomMode_ == 1; }
    YIntSize appliedGridSize() const { return gridSize_; }
    // The stored page, applied.
    int64_t storedPage() const;

    YCallback<> emptyTapObservers;
    YCallback<> zoomFinishedObservers;
    YCallback<YRect> frameObservers;

protected:
    // The page dots stay hidden while an item zooms in or fills the page.
    void layoutNavigation(YRect rect) override;

private:
    struct Tiles {
        double tileWidth = 0;
        double tileHeight = 0;
        int64_t columns = 1;
        int64_t rows = 1;
        double header = 0;
        double areaY = 0;
        double areaHeight = 0;
    };
    void layoutItems(bool animated, HVGLMultiViewerItem* zoomItem);
    Tiles tilesFor(int64_t count, double footer) const;
    double navigationHeight() const;
    void placeItem(HVGLMultiViewerItem* item, YRect target, bool animated, HVGLMultiViewerItem* zoomItem);
    void showZoomPage(int64_t page);
    void onItemTransactionFinished(YGLObject* object, int32_t key);
    bool meetsPage(YRect rect, YPoint offset, YRect frame) const;

    bool needsLayout_ = false;
    bool layoutAnimated_ = false;
    bool relayoutOnPrepare_ = false;
    bool frameNotice_ = false;
    double itemWidthFactor_ = 0;
    double bottomInset_ = 0;
    YIntSize gridSize_;
    YSmartPtr<HVGLMultiViewerItem> zoomTarget_;
    YSmartPtr<HVGLMultiViewerItem> zoomedItem_;
    int32_t zoomMode_ = 0;
};
