#pragma once
// The scene of the multi-viewer window: a paged grid of live thumbnails, one per remote computer,
// each the renderer of one observe-only session (rendererForItem hands it to the session).
//
// Three render trees, drawn in this order: the background, the pager with the items, and the
// overlay with the connection info panel and the error text. The views call every operation on
// the main thread, except renderFrame on their drawing thread; they forward pointer events
// (processEvent), turn keys into moveSelection, zoomSelectedItem, removeSelectedItem and
// cancelSelection, and listen to the six callback lists, which fire synchronously.
//
// Selection is -1 or an index into the items; every per-index operation ignores an index out of
// range. A zoom in or out starts a transition that blocks events, navigation, removal, the grid
// width and further zoom toggles until the zooming item's frame animation has ended.

#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerItemLook.h"
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerScaler.h"

#include "ZoduDideruz/GLToolkit/YGLContext.h"

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YRect.h"

#include <cstdint>
#include <vector>

class HVGLConnectionInfoPanel;
class HVGLMultiViewerItem;
class HVGLMultiViewerPager;
class HVGLMultiViewerSlideShow;
class MHVPRenderer;
class YBitmap;
class YColor;
class YGLEvent;
class YGLMosaicSprite;
class YGLPageRenderTree;
class YGLRenderManager;
class YGLRenderTree;
class YGLTextLabel;
class YString;

class HVGLMultiViewerRenderer : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Directions of moveSelection.
    static constexpr int32_t kLeft = 0;
    static constexpr int32_t kRight = 1;
    static constexpr int32_t kUp = 2;
    static constexpr int32_t kDown = 3;
    static constexpr float kFadeSeconds = 0.15f;
    static constexpr int32_t kPageControlBitmapCount = 19;

    explicit HVGLMultiViewerRenderer(YGLContext* context);
    ~HVGLMultiViewerRenderer() override;
    void* cast(YClassName name) const override;

    // --- Settings, bitmaps and colours.
    void setItemsCount(int32_t count);
    void setGridItemWidth(double factor);
    void setServerInfoVisible(bool visible);
    void setUserIconVisible(bool visible);
    void setSpinnerBitmap(YBitmap* bitmap);
    void setSmallSpinnerBitmap(YBitmap* bitmap);
    void setErrorBitmap(YBitmap* bitmap);
    void setShadowBitmap(YBitmap* bitmap);
    // Off dot normal, pushed, hovered; on dot normal, pushed, hovered; the dots' holder; then the
    // first, previous, next and last page buttons, each normal, pushed, hovered. False (and
    // nothing set) for fewer than 19 entries.
    bool setPageControlBitmaps(const std::vector<YBitmap*>& bitmaps);
    void setBackground(YColor* color);
    void setInfoPanelBackground(YBitmap* bitmap);
    void setPageFadeColor(YColor* color);
    void setPageLabelColor(YColor* color);
    void setTitleColor(YColor* color);
    void setSubtitleColor(YColor* color);
    void setHighlightColor(YColor* color);
    void setPlaceholderColor(YColor* color);

    // --- Per item.
    void setTitle(int32_t index, YString* text);
    void setSubtitle(int32_t index, YString* text);
    void setUserIcon(int32_t index, YBitmap* bitmap);
    void setSpinnerVisible(int32_t index, bool visible);
    void setErrorIconVisible(int32_t index, bool visible);
    void startFramebufferReload(int32_t index);
    // The item's renderer, retained; null out of range.
    YSmartPtr<MHVPRenderer> rendererForItem(int32_t index) const;

    // --- The grid.
    // Null hides the text.
    void setErrorText(YString* text);
    // Positive: (re)starts the slideshow with the period; else stops it.
    void setSlideshowPeriod(double seconds);
    void nextPage();
    void previousPage();
    void moveSelection(int32_t direction, bool animated);
    void zoomSelectedItem();
    void cancelSelection();
    void removeSelectedItem();
    void removeItem(int32_t index);
    int32_t selectedIndex() const { return selectedIndex_; }
    bool isZoomed() const { return zoomed_; }
    bool isZoomTransitionRunning() const { return zoomTransition_; }
    int32_t itemsCount() const;

    // --- The view.
    void setFrame(float backingScale, float bitmapScale, float textScale, YRect bounds);
    void commitTransactions();
    // True when a frame was drawn.
    bool renderFrame();
    void processEvent(YGLEvent* event);
    void mouseExited();
    // Stops the render manager; the renderer is unusable afterwards.
    void cleanup();

    // --- Parts, for the views and the tests (null after cleanup).
    YGLRenderManager* renderManager() const { return renderManager_.get(); }
    HVGLMultiViewerPager* pager() const { return pager_.get(); }
    HVGLMultiViewerSlideShow* slideshow() const { return slideshow_.get(); }
    HVGLConnectionInfoPanel* infoPanel() const { return infoPanel_.get(); }
    YGLTextLabel* errorLabel() const { return errorLabel_.get(); }
    YGLRenderTree* backgroundTree() const { return backgroundTree_.get(); }
    YGLRenderTree* overlayTree() const { return overlayTree_.get(); }
    // Null out of range.
    HVGLMultiViewerItem* itemAt(int32_t index) const;
    // The thread that scales the tiles' pictures.
    HVGLMultiViewerScaler* scaler() const { return scaler_.get(); }

    YCallback<int32_t, float> itemScaleChanged;
    YCallback<int32_t> pageNumberChanged;
    YCallback<> slideshowStopped;
    YCallback<int32_t> selectedItemChanged;
    YCallback<int32_t> itemDoubleClicked;
    YCallback<int32_t> itemRemoved;

private:
    void buildScene();
    void onStateReset();
    void requestStateReset();
    YSmartPtr<HVGLMultiViewerItem> makeItem();
    template <class F> void forEachItem(F&& visit) const;
    int64_t indexOf(const HVGLMultiViewerItem* item) const;
    bool inRange(int32_t index) const;
    void dropItem(HVGLMultiViewerItem* item);
    void selectIndex(int32_t index);
    void clearSelection();
    void showInfoForItem(HVGLMultiViewerItem* item);
    void centreErrorText(YRect rect);
    void moveZoomed(int32_t direction, int32_t count);
    void moveInGrid(int32_t direction, int32_t count, bool animated);
    void stopSlideshow();

    void onPageCountChanged(YGLPageRenderTree* tree, int64_t pages);
    void onCurrentPageChanged(YGLPageRenderTree* tree, int64_t page);
    void onEmptyAreaTapped();
    void onZoomTransitionFinished();
    void onPagerFrameChanged(YRect frame);
    void onItemScaleChanged(HVGLMultiViewerItem* item, float scale);
    void onItemTapped(HVGLMultiViewerItem* item);
    void onItemDoubleTapped(HVGLMultiViewerItem* item);

    YSmartPtr<YGLRenderManager> renderManager_;
    YSmartPtr<HVGLMultiViewerScaler> scaler_;
    YSmartPtr<YGLRenderTree> backgroundTree_;
    YSmartPtr<YGLMosaicSprite> backgroundSprite_;
    YSmartPtr<HVGLMultiViewerPager> pager_;
    YSmartPtr<HVGLMultiViewerSlideShow> slideshow_;
    YSmartPtr<YMutableArray> items_;
    HVGLMultiViewerItemLook look_;
    YSmartPtr<YGLRenderTree> overlayTree_;
    YSmartPtr<YGLTextLabel> errorLabel_;
    YSmartPtr<HVGLConnectionInfoPanel> infoPanel_;
    int32_t selectedIndex_ = -1;
    bool zoomed_ = false;
    bool followPages_ = true;
    bool zoomTransition_ = false;
};
