#pragma once
// A scroll render tree whose content is a row of pages, each as wide as the frame. Drags snap to
// whole pages, page changes animate (a cross-fade for jumps that wrap around), and a navigation
// bar at the bottom shows one dot per page, or, when the dots do not fit or there is no dot
// image, a text navigation: first, previous, "k / n", next, last. It does not zoom.
//
// Keys: 40/41 dot images normal (selected / unselected), 42/43 pressed, 44/45 disabled, 46/47
// hover; 48 navigation margins (a YGLPageButtonsMarginValue; stored without a new layout);
// 49 current page (signed 64-bit, -10 for none); 50 lays the navigation out for the given
// rectangle at once. Images, frame size and content size mark the navigation for layout; the
// next prepare pass lays it out.

#include "ZoduDideruz/GLToolkit/YGLPageButtonsMarginValue.h"
#include "ZoduDideruz/GLToolkit/YGLScrollRenderTree.h"

#include "RizuDuvadudova/YCallback.h"

class YGLBar;
class YGLButton;
class YGLPageButton;
class YGLPageControlHolder;
class YGLPageCrossFade;
class YGLPageNavHolder;
class YGLTextLabel;
class YColor;

class YGLPageRenderTree : public YGLScrollRenderTree {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kFirstImageKey = 40;
    static constexpr int32_t kMarginsKey = 48;
    static constexpr int32_t kPageKey = 49;
    static constexpr int32_t kLayoutKey = 50;
    static constexpr int64_t kNoPage = -10;
    // Every page change by a button or a drag takes this long.
    static constexpr float kPageChangeDuration = 0.25f;

    static YSmartPtr<YGLPageRenderTree> create(YGLRenderManager* manager);
    YGLPageRenderTree();
    ~YGLPageRenderTree() override;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    // Builds the navigation: the cross-fade, the holder with the bar, the dots and the text
    // navigation.
    void setDefaultsFromRenderManager(YGLRenderManager* manager) override;
    YGLMatrix4 prepare(YGLPrepareInfo* info) override;
    void applyFrame(YRect frame) override;
    void applyContentRect(YRect rect) override;
    // Drags page; pinches do nothing.
    void panBegan() override;
    void panChanged(YPoint translation, YPoint velocity) override;
    void panEnded() override;
    void zoomBegan() override {}
    void zoomChanged(float) override {}
    void zoomEnded() override {}

    // ceiling(content width / frame width), 0 when either is not positive.
    int64_t pageCount() const;
    // The stored page, else the one under the offset, -10 without a width.
    int64_t currentPage() const;
    void scrollToPage(int64_t page, float duration, float delay);
    // Cross-fades to the page.
    void setCurrentPage(int64_t page, float duration, float delay);
    // Without animation.
    void setPage(int64_t page);
    // Only the navigation follows.
    void selectPageIndicator(int64_t page);

    void setPageImage(YBitmap* bitmap, bool selected) { setImage(0, bitmap, selected); }
    void setPagePressedImage(YBitmap* bitmap, bool selected) { setImage(1, bitmap, selected); }
    void setPageDisabledImage(YBitmap* bitmap, bool selected) { setImage(2, bitmap, selected); }
    void setPageHoverImage(YBitmap* bitmap, bool selected) { setImage(3, bitmap, selected); }
    YSmartPtr<YBitmap> pageImage(bool selected) const { return image(0, selected); }
    YSmartPtr<YBitmap> pagePressedImage(bool selected) const { return image(1, selected); }
    YSmartPtr<YBitmap> pageDisabledImage(bool selected) const { return image(2, selected); }
    YSmartPtr<YBitmap> pageHoverImage(bool selected) const { return image(3, selected); }
    YGLPageButtonsMargins buttonsMargins() const;
    void setButtonsMargins(const YGLPageButtonsMargins& margins);
    YSmartPtr<YBitmap> navigationBackground() const;
    void setNavigationBackground(YBitmap* bitmap);
    YRect navigationRect() const;
    void setCrossFadeColor(YColor* color);
    void setIndicatorTextColor(YColor* color);

    YGLButton* firstPageButton() const { return first_.get(); }
    YGLButton* previousPageButton() const { return previous_.get(); }
    YGLButton* nextPageButton() const { return next_.get(); }
    YGLButton* lastPageButton() const { return last_.get(); }
    YGLTextLabel* indicatorLabel() const { return label_.get(); }
    YGLPageCrossFade* crossFade() const { return crossFade_.get(); }
    YGLPageNavHolder* navigationHolder() const { return navHolder_.get(); }
    YGLPageControlHolder* dotHolder() const { return dotHolder_.get(); }
    YGLPageControlHolder* textNavigationHolder() const { return textHolder_.get(); }
    YGLBar* navigationBar() const { return background_.get(); }
    bool needsNavigationLayout() const { return layoutNeeded_; }

    // Called with the tree and the new count, and with the tree and the new page.
    YCallback<YGLPageRenderTree*, int64_t> pageCountObservers;
    YCallback<YGLPageRenderTree*, int64_t> currentPageObservers;

protected:
    virtual void layoutNavigation(YRect rect);

private:
    static int64_t pagesFor(YRect content, double width);
    int64_t appliedPage() const;
    YSmartPtr<YBitmap> image(int layer, bool selected) const;
    void setImage(int layer, YBitmap* bitmap, bool selected);
    YBitmap* appliedImage(int layer, bool selected) const { return images_[layer * 2 + (selected ? 0 : 1)].get(); }
    void layoutDots(YRect rect, int64_t count, int64_t page);
    void updateDots(int64_t count);
    void placeTextNavigation(YRect rect, int64_t count, int64_t page, bool direct);
    void updateTextNavigation(int64_t page);
    void removeAllDots();
    void selectDot(int64_t page);
    void keepNavigationOnTop();
    void changePage(int64_t page, bool animated, float duration, float delay);
    void notifyPage(int64_t page, int64_t previous);
    int64_t dotIndex(YGLButton* dot) const;

    void crossFadeSwitchedPage(int64_t page);
    void firstPageClicked(YGLControl* control);
    void previousPageClicked(YGLControl* control);
    void nextPageClicked(YGLControl* control);
    void lastPageClicked(YGLControl* control);
    void dotClicked(YGLButton* dot);

    bool layoutNeeded_ = false;
    bool halfPagePassed_ = false;
    int64_t dragDelta_ = 0;
    int64_t page_ = kNoPage;
    int64_t pageAtDragStart_ = kNoPage;
    int64_t reportedPageCount_ = 0;
    YSmartPtr<YBitmap> images_[8];
    YSmartPtr<YGLPageNavHolder> navHolder_;
    YSmartPtr<YGLBar> background_;
    YSmartPtr<YGLPageControlHolder> dotHolder_;
    YSmartPtr<YGLPageControlHolder> textHolder_;
    YGLPageButtonsMargins margins_;
    YSmartPtr<YGLButton> first_;
    YSmartPtr<YGLButton> previous_;
    YSmartPtr<YGLTextLabel> label_;
    YSmartPtr<YGLButton> next_;
    YSmartPtr<YGLButton> last_;
    YSmartPtr<YGLPageCrossFade> crossFade_;
    bool showsText_ = false;
    YRect navigationArea_;
};
