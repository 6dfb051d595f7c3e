/*
 * Turns a scrolling tree into a row of pages, each as wide as the frame, with a navigation strip
 * of dots or, where those do not fit, of buttons around a "3 / 5" label. Clicks and drags become
 * page changes that submit properties through the manager, while layout runs inside prepare and
 * writes applied values directly. Changes of size or image only raise a flag, which the next
 * prepare that is not for picking acts on. The cross fade serves jumps between the two ends.
 */
#include "ZoduDideruz/GLToolkit/YGLPageRenderTree.h"

#include "ZoduDideruz/GLToolkit/YGLBar.h"
#include "ZoduDideruz/GLToolkit/YGLButton.h"
#include "ZoduDideruz/GLToolkit/YGLPageButton.h"
#include "ZoduDideruz/GLToolkit/YGLPageControlHolder.h"
#include "ZoduDideruz/GLToolkit/YGLPageCrossFade.h"
#include "ZoduDideruz/GLToolkit/YGLPageNavHolder.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRectValue.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"
#include "ZoduDideruz/GLToolkit/YGLVertexRepo.h"
#include "ZoduDideruz/GLToolkit/YGLYPointValue.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Bitmap/YColor.h"
#include "ZoduDideruz/Bitmap/YFont.h"

#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

#include <algorithm>
#include <cmath>

const YClassName YGLPageRenderTree::kClassName = "YGLPageRenderTree";

namespace {

constexpr int32_t kDotEffect = 3;
constexpr float kIndicatorFontSize = 12;
// Beyond the dot's own width, so that a finger between two dots still finds one.
constexpr double kDotHitSlack = 5;

// Halves go away from zero: 0.5 gives 1 and -0.5 gives -1.
double roundAway(double value) { return value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5); }

YSize pointSize(const YGLSprite* sprite)
{
    // Widened to double so that the layout's halvings keep their fractions.
    YIntSize size = sprite->scaledBitmapSize();
    return {double(size.width), double(size.height)};
}

} // namespace

YSmartPtr<YGLPageRenderTree> YGLPageRenderTree::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLPageRenderTree> tree = YMake<YGLPageRenderTree>();
    tree->setDefaultsFromRenderManager(manager);
    return tree;
}

YGLPageRenderTree::YGLPageRenderTree()
{
    // Pages do not zoom, and never scroll up or down when the content is no taller.
    setValueForProperty(YNumber::numberWithBool(false).get(), kElasticZoomingKey);
    alwaysScrollsVertically = false;
}

YGLPageRenderTree::~YGLPageRenderTree()
{
    // The controls are reference-counted and may outlive the tree, so its handlers must leave
    // their callback lists first. The null checks cover a tree whose setDefaultsFromRenderManager
    // never ran.
    if (crossFade_) crossFade_->pageObservers.removeTarget(this);
    for (YGLButton* button : {first_.get(), previous_.get(), next_.get(), last_.get()})
        if (button) button->clickedCallbacks.removeTarget(this);
    YSmartPtr<YArray> dots = dotHolder_ ? dotHolder_->children() : nullptr;
    for (uint64_t i = 0; dots && i < dots->count(); ++i)
        if (YGLButton* dot = YCastPtr<YGLButton>(dots->objectAtIndex(i))) dot->buttonClickedCallbacks.removeTarget(this);
}

void* YGLPageRenderTree::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLScrollRenderTree::cast(name);
}

// --- Building.

void YGLPageRenderTree::setDefaultsFromRenderManager(YGLRenderManager* manager)
{
    YGLScrollRenderTree::setDefaultsFromRenderManager(manager);
    crossFade_ = YGLPageCrossFade::create(manager);
    crossFade_->setVisible(false);
    crossFade_->pageObservers.addSynchronous(this, &YGLPageRenderTree::crossFadeSwitchedPage);
    // The fade goes in before the navigation, the order that keepNavigationOnTop later restores.
    addChild(crossFade_.get());

    navHolder_ = YGLPageNavHolder::create(manager);
    addChild(navHolder_.get());
    background_ = YGLBar::create(manager);
    background_->cullable = false;
    background_->setTextureCoordinates(0.5f, 0.5f, 0.5f, 0.5f);
    // Added ahead of the dot and text holders, so the background comes first among the strip's
    // children.
    navHolder_->addChild(background_.get());
    dotHolder_ = YGLPageControlHolder::create(manager);
    dotHolder_->setVisible(false);
    navHolder_->addChild(dotHolder_.get());
    textHolder_ = YGLPageControlHolder::create(manager);
    textHolder_->setVisible(false);
    navHolder_->addChild(textHolder_.get());

    auto makeButton = [&](void (YGLPageRenderTree::*handler)(YGLControl*)) {
        YSmartPtr<YGLButton> button = YGLButton::create(manager);
        button->cullable = false;
        // These buttons report through clickedCallbacks, the dots through buttonClickedCallbacks;
        // removal has to use the matching list.
        button->clickedCallbacks.addSynchronous(this, handler);
        return button;
    };
    first_ = makeButton(&YGLPageRenderTree::firstPageClicked);
    previous_ = makeButton(&YGLPageRenderTree::previousPageClicked);
    label_ = YGLTextLabel::create(manager);
    label_->cullable = false;
    label_->setFont(YFont::systemFontOfSize(kIndicatorFontSize).get());
    next_ = makeButton(&YGLPageRenderTree::nextPageClicked);
    last_ = makeButton(&YGLPageRenderTree::lastPageClicked);
    for (YGLSceneObject* control : std::initializer_list<YGLSceneObject*>{first_.get(), previous_.get(), label_.get(),
                                                                          next_.get(), last_.get()})
        textHolder_->addChild(control);
}

// --- Properties.

bool YGLPageRenderTree::setValueForProperty(YObject* value, int32_t key)
{
    if (key >= kFirstImageKey && key < kFirstImageKey + 8) {
        images_[key - kFirstImageKey] = YCastPtr<YBitmap>(value);
        // The size of a dot's image decides whether dots fit and where they go, so a new image
        // calls for a new layout.
        layoutNeeded_ = true;
        return true;
    }
    switch (key) {
    case kMarginsKey: {
        const YGLPageButtonsMarginValue* margins = YCastPtr<YGLPageButtonsMarginValue>(value);
        margins_ = margins ? margins->value() : YGLPageButtonsMargins{};
        return true;
    }
    case kPageKey: {
        const YNumber* number = YCastPtr<YNumber>(value);
        // Without a number there is no explicit page, and the page is then worked out from the
        // scroll offset.
        page_ = number ? number->longLongValue() : kNoPage;
        return true;
    }
    case kLayoutKey: {
        const YGLRectValue* rect = YCastPtr<YGLRectValue>(value);
        // This key is an action, not a stored value: applying it runs the layout for the given
        // area, and valueForProperty has no case for it.
        layoutNavigation(rect ? rect->value() : YRect{});
        return true;
    }
    default:
        return YGLScrollRenderTree::setValueForProperty(value, key);
    }
}

YSmartPtr<YObject> YGLPageRenderTree::valueForProperty(int32_t key) const
{
    if (key >= kFirstImageKey && key < kFirstImageKey + 8) return images_[key - kFirstImageKey];
    if (key == kMarginsKey) return YGLPageButtonsMarginValue::create(margins_);
    if (key == kPageKey) return YNumber::numberWithLongLong(page_);
    return YGLScrollRenderTree::valueForProperty(key);
}

YSmartPtr<YBitmap> YGLPageRenderTree::image(int layer, bool selected) const
{
    // Two keys per layer, the selected image first: layer 2 unselected is kFirstImageKey + 5.
    int32_t key = kFirstImageKey + layer * 2 + (selected ? 0 : 1);
    YGLRenderManager* manager = renderManager();
    YSmartPtr<YObject> value = manager ? manager->pendingValue(this, key, true) : valueForProperty(key);
    return YSmartPtr<YBitmap>(YCastPtr<YBitmap>(value.get()));
}

void YGLPageRenderTree::setImage(int layer, YBitmap* bitmap, bool selected)
{
    submitProperty(bitmap, kFirstImageKey + layer * 2 + (selected ? 0 : 1));
}

YGLPageButtonsMargins YGLPageRenderTree::buttonsMargins() const
{
    YGLRenderManager* manager = renderManager();
    YSmartPtr<YGLPageButtonsMarginValue> value =
        manager ? manager->propertyValue<YGLPageButtonsMarginValue>(this, kMarginsKey) : nullptr;
    return value ? value->value() : margins_;
}

void YGLPageRenderTree::setButtonsMargins(const YGLPageButtonsMargins& margins)
{
    submitProperty(YGLPageButtonsMarginValue::create(margins).get(), kMarginsKey);
}

YSmartPtr<YBitmap> YGLPageRenderTree::navigationBackground() const { return background_->bitmap(); }
void YGLPageRenderTree::setNavigationBackground(YBitmap* bitmap) { background_->setBitmap(bitmap); }
YRect YGLPageRenderTree::navigationRect() const { return navHolder_->rect(); }
void YGLPageRenderTree::setCrossFadeColor(YColor* color) { crossFade_->setColor(color); }
void YGLPageRenderTree::setIndicatorTextColor(YColor* color) { label_->setTextColor(color); }

// --- Pages.

int64_t YGLPageRenderTree::pagesFor(YRect content, double width)
{
    // Written as negated comparisons so that a NaN width also yields no pages. A partly filled
    // last page counts: content 1000 wide in a frame of 320 gives 3.125, so 4 pages.
    if (!(content.width > 0) || !(width > 0)) return 0;
    return int64_t(std::ceil(content.width / width));
}

int64_t YGLPageRenderTree::pageCount() const { return pagesFor(contentRect(), frame().width); }

// An explicit page wins over the offset. The offset marks the middle of the view, so at width 320
// page 2 rests at 800, and 800 / 320 = 2.5 truncates to 2.
int64_t YGLPageRenderTree::currentPage() const
{
    YGLRenderManager* manager = renderManager();
    YSmartPtr<YNumber> stored = manager ? manager->propertyValue<YNumber>(this, kPageKey) : nullptr;
    int64_t page = stored ? stored->longLongValue() : page_;
    if (page >= 0) return page;
    double w = frame().width;
    if (!(contentRect().width > 0) || !(w > 0)) return kNoPage;
    return int64_t(contentOffset().x / w);
}

int64_t YGLPageRenderTree::appliedPage() const
{
    // The same rule as currentPage, but on applied values, because layout must match the state
    // being drawn and not changes still waiting.
    if (page_ >= 0) return page_;
    double w = appliedFrame().width;
    if (!(appliedContentRect().width > 0) || !(w > 0)) return kNoPage;
    return int64_t(appliedContentOffset().x / w);
}

void YGLPageRenderTree::notifyPage(int64_t page, int64_t previous)
{
    if (page != previous) currentPageObservers.call(this, page);
}

void YGLPageRenderTree::changePage(int64_t page, bool animated, float duration, float delay)
{
    // Read before the new page is submitted; afterwards the old and new pages could compare equal
    // and the observers would hear nothing.
    int64_t previous = currentPage();
    selectPageIndicator(page);
    stopAnimations(kContentOffsetKey, kStopInPlace);
    // The drag's last velocity would carry the offset off the page once it arrives.
    submitProperty(YGLYPointValue::create({0, 0}).get(), kVelocityKey);
    // Taken after the running animation is stopped, so the new one starts where the content
    // stands.
    YPoint from = contentOffset();
    double w = frame().width;
    // The target is the page's middle, with the vertical offset kept: page 2 at width 320 gives
    // 640 + 160 = 800. The page is not checked against pageCount here, so callers must pass a
    // valid one.
    YPoint to{w * double(page) + w / 2, from.y};
    if (animated) animateContentOffset(to, duration, delay);
    else setContentOffset(to);
    // Submitted without waiting for the animation, so the page number may run ahead of the visible
    // offset.
    submitProperty(YNumber::numberWithLongLong(page).get(), kPageKey);
    notifyPage(page, previous);
}

void YGLPageRenderTree::scrollToPage(int64_t page, float duration, float delay) { changePage(page, true, duration, delay); }
void YGLPageRenderTree::setPage(int64_t page) { changePage(page, false, 0, 0); }

void YGLPageRenderTree::setCurrentPage(int64_t page, float duration, float delay)
{
    int64_t previous = currentPage();
    // The indicator and the observers change at the start of the fade. The offset and the stored
    // page follow in crossFadeSwitchedPage, which for that reason sends no notice of its own.
    selectPageIndicator(page);
    crossFade_->setVisible(true);
    crossFade_->start(page, duration, delay);
    notifyPage(page, previous);
}

void YGLPageRenderTree::selectPageIndicator(int64_t page)
{
    selectDot(page);
    updateTextNavigation(page);
}

void YGLPageRenderTree::crossFadeSwitchedPage(int64_t page)
{
    // Called while the fade covers the view, so the offset is applied at once with no animation.
    // It uses the same middle-of-page formula as changePage.
    double w = appliedFrame().width;
    applyNow(YGLYPointValue::create({w * double(page) + w / 2, appliedContentOffset().y}).get(), kContentOffsetKey);
    applyNow(YNumber::numberWithLongLong(page).get(), kPageKey);
}

// --- Buttons.

void YGLPageRenderTree::firstPageClicked(YGLControl*)
{
    if (currentPage() != 0) scrollToPage(0, kPageChangeDuration, 0);
}

void YGLPageRenderTree::previousPageClicked(YGLControl*)
{
    int64_t page = currentPage();
    // Going back from the first page wraps round to the last. Those pages are not neighbours, so
    // the fade is used instead of scrolling past everything between: with 5 pages, 0 goes to 4 by
    // fade and 3 goes to 2 by scrolling.
    if (page <= 0) setCurrentPage(pageCount() - 1, kPageChangeDuration, 0);
    else scrollToPage(page - 1, kPageChangeDuration, 0);
}

void YGLPageRenderTree::nextPageClicked(YGLControl*)
{
    int64_t page = currentPage();
    // The mirror case: the last page wraps to page 0 by fade.
    if (page >= pageCount() - 1) setCurrentPage(0, kPageChangeDuration, 0);
    else scrollToPage(page + 1, kPageChangeDuration, 0);
}

void YGLPageRenderTree::lastPageClicked(YGLControl*)
{
    int64_t last = pageCount() - 1;
    if (currentPage() != last) scrollToPage(last, kPageChangeDuration, 0);
}

int64_t YGLPageRenderTree::dotIndex(YGLButton* dot) const
{
    // A dot's position among the holder's children is its page number. That holds because
    // updateDots appends at the end and trims from the end.
    YSmartPtr<YArray> dots = dotHolder_->children();
    for (uint64_t i = 0; dots && i < dots->count(); ++i)
        if (dots->objectAtIndex(i) == dot) return int64_t(i);
    return -1;
}

void YGLPageRenderTree::dotClicked(YGLButton* dot)
{
    int64_t index = dotIndex(dot);
    if (index < 0) return;
    // Dots are set to toggle their selection, so a click on the current page's dot could switch it
    // off; selecting it again keeps it lit.
    if (index == currentPage()) selectDot(index);
    else scrollToPage(index, kPageChangeDuration, 0);
}

// --- Drags.

void YGLPageRenderTree::panBegan()
{
    YGLScrollRenderTree::panBegan();
    // The drag is measured from this page, whatever the offset does while the finger moves.
    pageAtDragStart_ = currentPage();
    dragDelta_ = 0;
    halfPagePassed_ = false;
}

void YGLPageRenderTree::panChanged(YPoint translation, YPoint velocity)
{
    YGLScrollRenderTree::panChanged(translation, velocity);
    double w = frame().width;
    if (pageAtDragStart_ < 0 || !(w > 0)) return;
    double a = std::fabs(translation.x);
    int64_t delta = 0;
    // Movement up to a twentieth of the width, 16 points at width 320, selects no other page.
    if (a > w / 20) {
        int64_t d = int64_t(roundAway(a / w));
        // A short flick turns one page: 40 of 320 rounds to 0 and is raised to 1. Once the finger
        // has gone past half a page the raise stops, so dragging back to 40 means a return to the
        // starting page.
        if (d <= 0 && !halfPagePassed_) d = 1;
        // Moving the finger to the right reveals earlier pages, hence the negative sign.
        delta = translation.x > 0 ? -d : d;
        if (a > w / 2) halfPagePassed_ = true;
    }
    // The navigation shows where a release would go; the content follows the finger.
    if (delta == dragDelta_) return;
    // Stored without clamping, since panEnded does its own range check; only the indicator's
    // target below is clamped. The inner maximum keeps the upper bound from falling below 0 when
    // there are no pages, because std::clamp needs ordered bounds.
    dragDelta_ = delta;
    int64_t target = std::clamp<int64_t>(pageAtDragStart_ + delta, 0, std::max<int64_t>(pageCount() - 1, 0));
    selectPageIndicator(target);
}

void YGLPageRenderTree::panEnded()
{
    // The base goes first, so that any offset animation it begins is stopped by changePage in
    // favour of the page's.
    YGLScrollRenderTree::panEnded();
    if (pageAtDragStart_ >= 0) {
        int64_t target = pageAtDragStart_ + dragDelta_;
        // A delta of 0 still scrolls, which brings the content back to the starting page. A target
        // before the first or after the last page starts no scroll here.
        if (target >= 0 && target < pageCount()) scrollToPage(target, kPageChangeDuration, 0);
    }
    dragDelta_ = 0;
    pageAtDragStart_ = kNoPage;
    halfPagePassed_ = false;
}

// --- Layout.

void YGLPageRenderTree::applyFrame(YRect rect)
{
    // Read before the base class stores the new frame. A pure move keeps the size and needs no
    // layout.
    YRect old = appliedFrame();
    if (old.width != rect.width || old.height != rect.height) layoutNeeded_ = true;
    YGLScrollRenderTree::applyFrame(rect);
}

void YGLPageRenderTree::applyContentRect(YRect rect)
{
    YRect old = appliedContentRect();
    // The content's width sets the page count, so a resize may add or remove dots.
    if (old.width != rect.width || old.height != rect.height) layoutNeeded_ = true;
    YGLScrollRenderTree::applyContentRect(rect);
}

YGLMatrix4 YGLPageRenderTree::prepare(YGLPrepareInfo* info)
{
    // Done before the base prepares the tree, so this pass already uses the new arrangement.
    // Picking passes leave the flag raised for a later one.
    if (layoutNeeded_ && !info->picking) {
        // Under a parent the area is the frame's size with its origin at 0; a tree without a
        // parent uses the viewport.
        YRect area = appliedParent() ? YRect{0, 0, appliedFrame().width, appliedFrame().height} : info->viewport;
        applyNow(YGLRectValue::create(area).get(), kLayoutKey);
        // Cleared last, which also drops a request raised by the layout itself.
        layoutNeeded_ = false;
    }
    return YGLScrollRenderTree::prepare(info);
}

void YGLPageRenderTree::layoutNavigation(YRect rect)
{
    // Remembered because updateTextNavigation has to place the controls again between layouts.
    navigationArea_ = rect;
    int64_t n = pagesFor(appliedContentRect(), appliedFrame().width);
    // Content may have shrunk below the current page: page 6 of what are now 4 pages becomes 3.
    // With no pages the result is negative, which the offset below guards against.
    int64_t k = std::min(appliedPage(), n - 1);
    if (n <= 1) {
        navHolder_->applyVisible(false);
        removeAllDots();
    } else {
        navHolder_->applyVisible(true);
        if (rect.width > 0 && rect.height > 0) {
            YBitmap* dot = appliedImage(0, false);
            double scale = appliedContentsScale() > 0 ? appliedContentsScale() : 1;
            bool dotsFit = false;
            if (dot) {
                double dw = double(dot->size().width) / scale;
                // Five dots 8 wide with spacing 6 and side margins of 10 need 20 + 24 + 40 = 84
                // points, and the area must be wider than that. With no dot image the text form is
                // used.
                dotsFit = rect.width > 2 * margins_.side + double(n - 1) * margins_.spacing + double(n) * dw;
            }
            if (dotsFit) layoutDots(rect, n, k);
            else placeTextNavigation(rect, n, k, true);
        }
    }
    // Recentres the page after a resize: width 320 and page 2 give 160 + 640 = 800. A running
    // offset animation is left alone, as this would cut it short.
    if (!hasActiveTransactionForKey(kContentOffsetKey))
        applyContentOffset({rect.width / 2 + double(std::max<int64_t>(k, 0)) * rect.width, rect.height / 2});
    keepNavigationOnTop();
    // Layout can run often with the same count; observers hear of a change only.
    if (n != reportedPageCount_) {
        reportedPageCount_ = n;
        pageCountObservers.call(this, n);
    }
}

void YGLPageRenderTree::keepNavigationOnTop()
{
    YSmartPtr<YArray> list = children();
    uint64_t count = list ? list->count() : 0;
    // Nothing is moved when the last two children are already the fade and then the navigation.
    if (count >= 2 && list->objectAtIndex(count - 2) == crossFade_.get() &&
        list->objectAtIndex(count - 1) == navHolder_.get())
        return;
    for (YGLSceneObject* object : {static_cast<YGLSceneObject*>(crossFade_.get()),
                                   static_cast<YGLSceneObject*>(navHolder_.get())}) {
        // The tree's own members keep both objects alive while they are out of the child list.
        // Moving the fade first leaves the navigation last.
        removeChild(object);
        addChild(object);
    }
}

void YGLPageRenderTree::removeAllDots()
{
    if (!dotHolder_) return;
    YSmartPtr<YArray> dots = dotHolder_->children();
    // The tree leaves the dots' callback lists before letting go of them, as a dot held elsewhere
    // could still call back.
    for (uint64_t i = 0; dots && i < dots->count(); ++i)
        if (YGLButton* dot = YCastPtr<YGLButton>(dots->objectAtIndex(i))) dot->buttonClickedCallbacks.removeTarget(this);
    dotHolder_->removeAllChildren();
}

void YGLPageRenderTree::updateDots(int64_t n)
{
    YSmartPtr<YArray> dots = dotHolder_->children();
    int64_t have = dots ? int64_t(dots->count()) : 0;
    // Walks from the end so that removing a dot does not shift the indices still to be visited.
    // Surviving dots keep their page numbers.
    for (int64_t i = have - 1; i >= n; --i) {
        YGLButton* dot = YCastPtr<YGLButton>(dots->objectAtIndex(uint64_t(i)));
        if (!dot) continue;
        dot->buttonClickedCallbacks.removeTarget(this);
        dotHolder_->removeChild(dot);
    }
    double scale = appliedContentsScale() > 0 ? appliedContentsScale() : 1;
    for (int64_t i = have; i < n; ++i) {
        YSmartPtr<YGLPageButton> dot = YGLPageButton::create(renderManager());
        dot->cullable = false;
        dot->setModelByKey(YGLVertexRepo::kFlippedQuad);
        dot->setEffectByKey(kDotEffect);
        dot->applyTogglesSelection(true);
        for (int layer = 0; layer < 4; ++layer) {
            if (YBitmap* unselected = appliedImage(layer, false)) dot->setImageBitmap(unselected, false);
            if (YBitmap* selected = appliedImage(layer, true)) dot->setImageBitmap(selected, true);
        }
        // The image is measured in pixels, the diameter in points: 16 pixels at scale 2 is 8, plus
        // the slack of 5 makes 13.
        if (YBitmap* image = appliedImage(0, false)) dot->setHitDiameter(double(image->size().width) / scale + kDotHitSlack);
        dot->buttonClickedCallbacks.addSynchronous(this, &YGLPageRenderTree::dotClicked);
        dotHolder_->addChild(dot.get());
    }
}

void YGLPageRenderTree::layoutDots(YRect rect, int64_t n, int64_t k)
{
    dotHolder_->applyVisible(true);
    textHolder_->applyVisible(false);
    showsText_ = false;
    updateDots(n);
    // Must not be null, as its size is read below. layoutNavigation comes here only when this
    // image exists.
    YBitmap* image = appliedImage(0, false);
    double scale = appliedContentsScale() > 0 ? appliedContentsScale() : 1;
    // Cut to whole points, so 15 pixels at scale 2 gives 7 where the fit test counted 7.5; the row
    // is never wider than what was tested.
    double F = std::trunc(double(image->size().width) / scale);
    double D = std::trunc(double(image->size().height) / scale);
    YSize bar = pointSize(background_.get());
    // Centres a dot in the background's height: 20 against 8 lifts it by 6. Without a background
    // there is no lift.
    double e = bar.height >= 1 ? (bar.height - D) / 2 : 0;
    double m1 = margins_.spacing;
    // Centres the row: 5 dots of 8 with spacing 6 in 320 start at (320 - 40 - 24) / 2 = 128 and
    // end at 192.
    double x = (rect.width - double(n) * F - double(n - 1) * m1) / 2;
    double y = margins_.bottom + e;
    YSmartPtr<YArray> dots = dotHolder_->children();
    for (int64_t i = 0; dots && i < int64_t(dots->count()); ++i) {
        YGLButton* dot = YCastPtr<YGLButton>(dots->objectAtIndex(uint64_t(i)));
        if (!dot) continue;
        dot->applyFrame({x, y, F, D});
        dot->setValueForProperty(YNumber::numberWithBool(i == k).get(), YGLButton::kSelectedKey);
        x += F + m1;
    }
    // The same row with its side margins: 20 + 24 + 40 = 84 wide, starting at 118, a margin of 10
    // before the first dot.
    double I = 2 * margins_.side + double(n - 1) * m1 + double(n) * F;
    YRect holder{(rect.width - I) / 2, margins_.bottom, I, D};
    if (background_->appliedBitmap()) {
        // Each cap takes half of the bitmap's width.
        background_->setValueForProperty(YNumber::numberWithFloat(float(bar.width / 2)).get(), YGLBar::kLeftCapWidthKey);
        background_->setValueForProperty(YNumber::numberWithFloat(float(bar.width / 2)).get(), YGLBar::kRightCapWidthKey);
        holder.height = bar.height;
        background_->applyFrame(holder);
    }
    // The event area matches the strip, so presses in the gaps between dots are taken too.
    navHolder_->setValueForProperty(YGLRectValue::create(holder).get(), YGLPageNavHolder::kRectKey);
}

void YGLPageRenderTree::placeTextNavigation(YRect rect, int64_t n, int64_t k, bool direct)
{
    // Direct placement happens during layout and writes applied values; otherwise the same
    // geometry is submitted through the manager. Only layout switches from dots to text.
    if (direct) {
        dotHolder_->applyVisible(false);
        textHolder_->applyVisible(true);
        removeAllDots();
    }
    showsText_ = true;
    // Pages count from 0 inside and from 1 on screen: page 2 of 5 reads "3 / 5".
    YSmartPtr<YString> text = YString::stringWithFormat("%d / %d", int(k + 1), int(n));
    YGLRenderManager* manager = renderManager();
    YSize textSize = manager ? manager->textSize(text.get(), label_->font().get()) : YSize{};
    YSize sizes[5] = {pointSize(first_.get()), pointSize(previous_.get()),
                      {std::ceil(textSize.width), std::ceil(textSize.height)}, pointSize(next_.get()),
                      pointSize(last_.get())};
    YGLSprite* controls[5] = {first_.get(), previous_.get(), label_.get(), next_.get(), last_.get()};
    // Five controls have four gaps. Widths 20, 20, 40, 20 and 20 with spacing 6 total 24 + 120 =
    // 144.
    double C = 0, T = 4 * margins_.spacing;
    for (const YSize& size : sizes) {
        C = std::max(C, size.height);
        T += size.width;
    }
    double x = (rect.width - T) / 2, y0 = margins_.bottom;
    for (int i = 0; i < 5; ++i) {
        // Shorter controls are centred on the tallest: a label 14 high beside buttons 20 high is
        // lifted by 3.
        YRect frame{x, y0 + (C - sizes[i].height) / 2, sizes[i].width, sizes[i].height};
        if (direct) controls[i]->applyFrame(frame);
        else controls[i]->setFrame(frame);
        x += sizes[i].width + margins_.spacing;
    }
    YRect holder{(rect.width - T) / 2, y0, T, C};
    if (direct) {
        label_->applyText(text.get());
        navHolder_->setValueForProperty(YGLRectValue::create(holder).get(), YGLPageNavHolder::kRectKey);
    } else {
        label_->setText(text.get());
        navHolder_->setRect(holder);
    }
}

void YGLPageRenderTree::updateTextNavigation(int64_t page)
{
    // While dots are showing there is no label to renew, and placing one would wrongly set the
    // text flag.
    if (!showsText_) return;
    placeTextNavigation(navigationArea_, pageCount(), page, false);
}

void YGLPageRenderTree::selectDot(int64_t page)
{
    YSmartPtr<YArray> dots = dotHolder_->children();
    // Sets every dot, not just the new one, so the previous selection is cleared; a page outside
    // the range leaves none selected.
    for (uint64_t i = 0; dots && i < dots->count(); ++i)
        if (YGLButton* dot = YCastPtr<YGLButton>(dots->objectAtIndex(i))) dot->setSelected(int64_t(i) == page);
}
