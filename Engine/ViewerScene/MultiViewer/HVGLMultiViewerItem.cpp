/*
 * Draws one session as a tile: the picture scaled to fit, a footer with texts and icon, and
 * indicators for loading and failure. The session feeds it as a renderer, adding layers and
 * setting the desktop rectangle. Requests such as requestLayout only submit a property that raises
 * a flag; prepare acts on the flags once per frame, and layoutContents then places the parts from
 * the footer upwards. Getters with applied in their name read the state the frame passes work on,
 * the others the state last set.
 */
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerItem.h"

#include "Engine/ViewerScene/Layers/HVGLLayer.h"
#include "Engine/ViewerScene/Layers/HVGLLayerHolder.h"
#include "Engine/ViewerScene/Layers/HVGLShadowSprite.h"
#include "Engine/ViewerScene/Layers/HVGLTiledSprite.h"
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerFooter.h"
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerPager.h"
#include "Engine/ViewerScene/Widgets/HVGLDimmer.h"
#include "Engine/ViewerScene/Widgets/HVGLSpinner.h"

#include "ZoduDideruz/GLToolkit/YGLHoverEvent.h"
#include "ZoduDideruz/GLToolkit/YGLNotifierRenderer.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLStateTransactionEntry.h"
#include "ZoduDideruz/GLToolkit/YGLTapEvent.h"
#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"
#include "ZoduDideruz/GLToolkit/YGLTransformValue.h"

#include "ZoduDideruz/Bitmap/YColor.h"
#include "ZoduDideruz/Bitmap/YFont.h"

#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YString.h"

#include <algorithm>
#include <cmath>
#include <mutex>

const YClassName HVGLMultiViewerItem::kClassName = "HVGLMultiViewerItem";

namespace {

constexpr int32_t kUserIconModel = 2;
constexpr int32_t kUserIconEffect = 12;
constexpr float kTitleFontSize = 12;
constexpr float kSubtitleFontSize = 9;
constexpr int32_t kTruncateMiddle = 5;
constexpr int32_t kTruncateTail = 4;
// The small spinner's distance from the picture's top-left corner.
constexpr double kSmallSpinnerInset = 10;

// A size larger than the area sticks out evenly on both sides. A 40 by 40 icon in a 200 by 100
// area at 0, 0 lands at 80, 30.
YRect centredIn(YRect area, YIntSize size)
{
    double w = double(size.width), h = double(size.height);
    return {area.x + (area.width - w) / 2, area.y + (area.height - h) / 2, w, h};
}

// A label that is shown but has no text does not count, so an empty title or subtitle takes no
// hits.
bool showsText(YGLTextLabel* label, bool applied)
{
    if (applied) return label->isShownApplied() && label->appliedText() && label->appliedText()->length() > 0;
    YSmartPtr<YString> text = label->text();
    return label->isShown() && text && text->length() > 0;
}

} // namespace

YSmartPtr<HVGLMultiViewerItem> HVGLMultiViewerItem::create(YGLRenderManager* manager)
{
    // The parts are built by setDefaultsFromRenderManager, not by the constructor, so an item must
    // pass through both before its other methods are used.
    YSmartPtr<HVGLMultiViewerItem> item = YMake<HVGLMultiViewerItem>();
    item->setDefaultsFromRenderManager(manager);
    return item;
}

HVGLMultiViewerItem::HVGLMultiViewerItem() = default;

HVGLMultiViewerItem::~HVGLMultiViewerItem()
{
    scaleChangedObservers.clear();
    tappedObservers.clear();
    doubleTappedObservers.clear();
}

void* HVGLMultiViewerItem::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YGLControl::cast(name)) return found;
    // MObject is answered through the renderer interface, and the pointer is converted to that
    // base before it loses its type.
    if (name == MObject::kClassName || name == MHVPRenderer::kClassName)
        return const_cast<MHVPRenderer*>(static_cast<const MHVPRenderer*>(this));
    return nullptr;
}

bool HVGLMultiViewerItem::setValueForProperty(YObject* value, int32_t key)
{
    // The keys for layout, text sizes and reload ignore the value: their arrival is the message.
    // They just set a flag, and the work waits for the next prepare.
    switch (key) {
    case kRelayoutKey:
        needsLayout_ = true;
        return true;
    case kShownKey: {
        const YNumber* number = YCastPtr<YNumber>(value);
        shown_ = number && number->boolValue();
        return true;
    }
    case kForgetTextSizesKey:
        // A negative height means not measured; footerHeight then asks the labels for their sizes
        // again.
        footerHeight_ = -1.0;
        return true;
    case kReloadKey:
        reloadPending_ = true;
        return true;
    default:
        return YGLControl::setValueForProperty(value, key);
    }
}

YSmartPtr<YObject> HVGLMultiViewerItem::valueForProperty(int32_t key) const
{
    if (key == kShownKey) return YNumber::numberWithBool(shown_);
    // These keys are requests rather than state, so there is no value to read back.
    if (key == kRelayoutKey || key == kForgetTextSizesKey || key == kReloadKey) return nullptr;
    return YGLControl::valueForProperty(key);
}

// --- Building.

void HVGLMultiViewerItem::addPart(YGLSceneObject* part, YGLSceneObject* parent)
{
    // The item answers for its parts: containsPoint decides what is hit, and handleEvent handles
    // the taps.
    part->setAcceptsEvents(false);
    part->cullable = false;
    parent->applyAddChild(part);
}

void HVGLMultiViewerItem::setDefaultsFromRenderManager(YGLRenderManager* manager)
{
    // The base is set up first, since the parts are added to this item as children right after.
    YGLControl::setDefaultsFromRenderManager(manager);
    shadow_ = HVGLShadowSprite::create(manager);
    addPart(shadow_.get(), this);
    highlight_ = HVGLDimmer::create(manager);
    highlight_->applyColor(YColor::colorWithRGBA(216, 225, 232, 255).get());
    highlight_->applyVisible(false);
    addPart(highlight_.get(), this);
    layerHolder_ = HVGLLayerHolder::create(manager);
    addPart(layerHolder_.get(), this);
    placeholder_ = HVGLDimmer::create(manager);
    placeholder_->applyColor(YColor::colorWithRGBA(48, 48, 48, 255).get());
    addPart(placeholder_.get(), this);
    spinner_ = HVGLSpinner::create(manager);
    // The indicators and the highlight start hidden; later code shows them when there is something
    // to tell.
    spinner_->applyVisible(false);
    addPart(spinner_.get(), this);
    smallSpinner_ = HVGLSpinner::create(manager);
    smallSpinner_->applyVisible(false);
    addPart(smallSpinner_.get(), this);
    // Shown only when the session fails: the placeholder dims the picture while it is.
    errorIcon_ = YGLSprite::create(manager);
    errorIcon_->applyVisible(false);
    addPart(errorIcon_.get(), this);
    footer_ = HVGLMultiViewerFooter::create(manager);
    addPart(footer_.get(), this);

    title_ = YGLTextLabel::create(manager);
    title_->applyFont(YFont::systemFontOfSize(kTitleFontSize).get());
    title_->applyLineBreakMode(kTruncateMiddle);
    title_->applyTextOption(true);
    // The title, the subtitle and the icon are children of footer_, so hiding the footer takes all
    // three off screen.
    addPart(title_.get(), footer_.get());
    subtitle_ = YGLTextLabel::create(manager);
    subtitle_->applyFont(YFont::systemFontOfSize(kSubtitleFontSize).get());
    subtitle_->applyTextColor(YColor::colorWithRGBA(127, 127, 127, 255).get());
    subtitle_->applyLineBreakMode(kTruncateTail);
    subtitle_->applyTextOption(true);
    addPart(subtitle_.get(), footer_.get());
    userIcon_ = YGLSprite::create(manager);
    userIcon_->setModelByKey(kUserIconModel);
    userIcon_->setEffectByKey(kUserIconEffect);
    addPart(userIcon_.get(), footer_.get());
}

// --- The session's renderer.

YSmartPtr<YGLContext> HVGLMultiViewerItem::renderContext() const
{
    YGLRenderManager* manager = renderManager();
    // Null while the item has no render manager.
    return manager ? YSmartPtr<YGLContext>(manager->context()) : nullptr;
}

void HVGLMultiViewerItem::setTransparentMode(bool) {}
void HVGLMultiViewerItem::setWindowMode() {}
// True even with no layer held. Code that needs to know whether there is a picture asks
// layerHolder_ instead, as placePicture does.
bool HVGLMultiViewerItem::hasContent() const { return true; }

void HVGLMultiViewerItem::addLayer(HVPLayer* layer)
{
    if (HVGLLayer* held = YCastPtr<HVGLLayer>(layer)) layerHolder_->addLayer(held);
}

void HVGLMultiViewerItem::removeLayer(HVPLayer* layer)
{
    if (layer && layerHolder_) layerHolder_->removeLayer(layer->object());
}

YIntRect HVGLMultiViewerItem::desktopRect() const { return layerHolder_->desktopRect(); }

void HVGLMultiViewerItem::setDesktopRect(YIntRect rect)
{
    layerHolder_->setDesktopRect(rect);
    // The picture's scale comes from the desktop's size, so a new rectangle needs a new layout.
    requestLayout();
}

// --- Operations.

void HVGLMultiViewerItem::requestLayout() { submitProperty(nullptr, kRelayoutKey); }
void HVGLMultiViewerItem::forgetTextSizes() { submitProperty(nullptr, kForgetTextSizesKey); }
void HVGLMultiViewerItem::requestReload() { submitProperty(nullptr, kReloadKey); }

bool HVGLMultiViewerItem::isPagerZoomed() const { return pager_ && pager_->isZoomedPresentation(); }

void HVGLMultiViewerItem::setHighlighted(bool highlighted)
{
    // The zoom item keeps its highlight as it is, whether it would be switched on or off.
    // showHighlightNow does not pass through this check.
    if (pager_ && pager_->isZoomItem(this)) return;
    highlight_->setVisible(highlighted);
}

bool HVGLMultiViewerItem::isHighlighted() const { return highlight_->isVisibleApplied(); }

void HVGLMultiViewerItem::showHighlightNow() { highlight_->applyVisible(true); }

double HVGLMultiViewerItem::footerHeight()
{
    if (!footer_->wantsShown()) return 0;
    // The texts are measured once and reused until kForgetTextSizesKey resets the height. The
    // height itself follows the font scale alone; measuring matters because placeFooterTexts reads
    // titleSize_ and subtitleSize_.
    if (footerHeight_ >= 0) return footerHeight_;
    titleSize_ = title_->textSize();
    subtitleSize_ = subtitle_->textSize();
    footerHeight_ = double(appliedFontScale()) * kFooterHeight;
    return footerHeight_;
}

void HVGLMultiViewerItem::setScaler(HVGLMultiViewerScaler* scaler)
{
    pictures_.setScaler(scaler);
}

// The result tells whether the layers had anything to update. sizeChanged is set to true but not
// cleared here, so a caller can gather it over several items and has to initialise it.
bool HVGLMultiViewerItem::updateLayers(bool* sizeChanged, bool* reportsArea)
{
    // Under the scene's lock: a picture for every framebuffer layer shown, passes queued for
    // those that changed, and none kept for layers gone.
    pictures_.feed(layerHolder_->appliedLayers());
    if (!layerHolder_->hasPendingContent(reportsArea)) return false;
    uint32_t flags = 0;
    layerHolder_->updateLayers(&flags);
    if (sizeChanged && (flags & HVGLTiledSprite::kRefitFlag)) *sizeChanged = true;
    return true;
}

std::vector<YGLSprite*> HVGLMultiViewerItem::layerSprites() const
{
    // The layers' sprites are children of the holder, which keeps them while they are listed.
    std::vector<YGLSprite*> sprites;
    YGLRenderManager* manager = renderManager();
    const YMutableArray* layers = layerHolder_->appliedLayers();
    // createSprite serves as a getter that makes the sprite when it is first asked for. A layer
    // that cannot give one yet is left out, and without a manager or layers the list is empty.
    for (uint64_t i = 0; manager && layers && i < layers->count(); ++i)
        if (HVGLLayer* layer = YCastPtr<HVGLLayer>(layers->objectAtIndex(i)))
            if (YSmartPtr<YGLSprite> sprite = layer->createSprite(manager)) sprites.push_back(sprite.get());
    return sprites;
}

std::vector<YGLSprite*> HVGLMultiViewerItem::fadingSprites() const
{
    // The footer and the layer holder are not listed themselves; the sprites inside them are, so
    // each is faded by its own alpha.
    std::vector<YGLSprite*> sprites = layerSprites();
    for (YGLSprite* decoration : std::initializer_list<YGLSprite*>{
             title_.get(), subtitle_.get(), userIcon_.get(), spinner_.get(), errorIcon_.get(), shadow_.get(),
             highlight_.get(), placeholder_.get()})
        sprites.push_back(decoration);
    return sprites;
}

void HVGLMultiViewerItem::setShown(bool shown, float duration)
{
    YGLRenderManager* manager = renderManager();
    // Without a manager nothing changes at all, neither the alpha nor the shown flag nor the
    // events.
    if (!manager) return;
    YSmartPtr<YNumber> from = YNumber::numberWithFloat(shown ? 0.0f : 1.0f);
    YSmartPtr<YNumber> to = YNumber::numberWithFloat(shown ? 1.0f : 0.0f);
    for (YGLSprite* sprite : fadingSprites())
        manager->animateProperty(sprite, from.get(), to.get(), kAlphaKey, true, duration, 0, true);
    // The flag and the events do not wait for the fade to end, so a tile that is fading out
    // already refuses taps.
    submitProperty(YNumber::numberWithBool(shown).get(), kShownKey);
    setAcceptsEvents(shown);
}

// Undoes a setShown(false) at once, without a fade, for a tile that has to be drawn now.
void HVGLMultiViewerItem::restoreShown()
{
    YGLRenderManager* manager = renderManager();
    if (!manager) return;
    YSmartPtr<YNumber> opaque = YNumber::numberWithFloat(1.0f);
    for (YGLSprite* sprite : fadingSprites()) {
        // The fade is stopped before the alpha is written, or its next step would overwrite the
        // opaque value.
        manager->stopAnimations(sprite, kAlphaKey, kStopInPlace);
        manager->applyPropertyNow(sprite, opaque.get(), kAlphaKey);
    }
    manager->applyPropertyNow(this, YNumber::numberWithBool(true).get(), kShownKey);
    // This runs inside the frame pass, so accepting events again is handed to the main thread.
    YPerformOnMainThread(YMakeSelector(this, &HVGLMultiViewerItem::enableEvents).get(), false);
}

void HVGLMultiViewerItem::enableEvents() { setAcceptsEvents(true); }

// --- Layout.

double HVGLMultiViewerItem::layoutFooterHeight(bool show, double footer)
{
    // While the tile's frame animates, the height runs from the old value to the new one at the
    // same pace. For a footer of 40 at progress 0.25, showing gives 0 + 40 * 0.25 = 10 and hiding
    // gives 40 - 40 * 0.25 = 30.
    double target = show ? footer : 0, other = show ? 0 : footer;
    if (!footer_->hasPendingChange()) return target;
    // The change stays pending during the animation, so each layout on the way computes a new
    // step.
    if (YGLStateTransactionEntry* frame = runningEntryForKey(kFrameKey))
        return std::round(other + (target - other) * double(frame->progress()));
    // No frame animation is left to follow: the change is done. A footer to be shown becomes
    // visible here, while a hidden one went off screen when the wish was applied.
    footer_->settleChange();
    if (footer_->wantsShown()) footer_->applyVisible(true);
    return target;
}

void HVGLMultiViewerItem::placeIndicators(YRect area)
{
    spinner_->applyFrame(centredIn(area, spinner_->scaledBitmapSize()));
    errorIcon_->applyFrame(centredIn(area, errorIcon_->scaledBitmapSize()));
    YIntSize small = smallSpinner_->scaledBitmapSize();
    // Heights count upwards, so the top edge is area.y + area.height. An area from 40 with a
    // height of 160 puts a spinner 16 high at 40 + 160 - 10 - 16 = 174.
    smallSpinner_->applyFrame({area.x + kSmallSpinnerInset, area.y + area.height - kSmallSpinnerInset - double(small.height),
                               double(small.width), double(small.height)});
    smallSpinner_->applyShownByLayout(pager_ && pager_->appliedZoomTarget() == this);
}

// Chooses what fills the area above the footer and how far it is scaled. A 1920 by 1080 desktop in
// a 320 by 200 area compares 320 / 1920 = 0.167 with 200 / 1080 = 0.185 and takes the smaller, so
// it is drawn 320 by 180.
HVGLMultiViewerItem::Picture HVGLMultiViewerItem::placePicture(YRect area)
{
    Picture picture;
    picture.area = area;
    YIntRect desktop = layerHolder_->desktopRect();
    // Remembered for prepare, which lays out again when content turns up after a layout without a
    // picture. A desktop without width or height counts as no picture and also keeps the division
    // below from meeting a zero.
    laidOutWithPicture_ = layerHolder_->hasContent() && desktop.width != 0 && desktop.height != 0;
    if (laidOutWithPicture_) {
        picture.width = double(desktop.width);
        picture.height = double(desktop.height);
        bool failed = errorIcon_->isVisibleApplied();
        placeholder_->applyVisible(failed);
        placeholder_->setDimmed(failed);
    } else {
        // The placeholder stands in for the picture at the area's whole-number size, which gives a
        // scale of 1.
        picture.width = std::trunc(area.width);
        picture.height = std::trunc(area.height);
        placeholder_->applyVisible(true);
        placeholder_->setDimmed(false);
    }
    layerHolder_->applyVisible(laidOutWithPicture_);
    shadow_->applyVisible(laidOutWithPicture_);
    placeholder_->applyFrame(area);
    // Never enlarged; an area without room draws nothing.
    if (picture.width > 0 && picture.height > 0)
        picture.scale = std::clamp(std::min({area.width / picture.width, area.height / picture.height, 1.0}), 0.0, 1.0);
    return picture;
}

// Centres the icon and texts as one block under the drawn picture. With a width of 320, a drawn
// picture of 240, an icon slot of 30, a title of 100 and a subtitle of 90, the picture starts at
// 40, the block at 40 + (240 - 100 - 30) / 2 = 95 and the texts at 125. The text sizes must have
// been measured by footerHeight before.
void HVGLMultiViewerItem::placeFooterTexts(const Picture& picture, double width)
{
    double textScale = appliedFontScale();
    double iconSide = textScale * kIconSide;
    // Without a visible icon no room is kept, and the texts move left into its place.
    double iconSlot = userIcon_->appliedBitmap() && userIcon_->isVisibleApplied() ? textScale * kFooterHeight : 0;
    double drawn = picture.scale * picture.width;
    double left = (width - drawn) / 2;
    double subtitleWidth = subtitleSize_.width;
    YSmartPtr<YString> hint;
    // In the same example a subtitle of 300 does not fit beside the icon: it is cut to 240 - 30 =
    // 210, and its full text becomes the hint. When it fits, the null hint clears an earlier one.
    if (subtitleWidth > drawn - iconSlot) {
        hint = subtitle_->text();
        subtitleWidth = std::max(0.0, drawn - iconSlot);
    }
    YGLControl::setValueForProperty(hint.get(), kHintTextKey);
    left += (drawn - std::max(titleSize_.width, subtitleWidth) - iconSlot) / 2;
    // The title's top edge meets the icon's top edge, and the subtitle sits on the footer's bottom
    // line.
    title_->applyFrame({left + iconSlot, iconSide - titleSize_.height, titleSize_.width, titleSize_.height});
    subtitle_->applyFrame({left + iconSlot, 0, subtitleWidth, subtitleSize_.height});
    userIcon_->applyFrame({left, 0, iconSide, iconSide});
}

// With the footer out of sight its texts move to the hint: "Title: Subtitle" when both have text,
// otherwise the one that has. With neither the hint is null, and handleEvent schedules no tooltip.
void HVGLMultiViewerItem::updateHintWithoutFooter()
{
    YSmartPtr<YString> title = title_->text(), subtitle = subtitle_->text();
    bool hasTitle = title && title->length() > 0, hasSubtitle = subtitle && subtitle->length() > 0;
    YSmartPtr<YString> hint;
    if (hasTitle && hasSubtitle) hint = YString::stringWithFormat("%Y: %Y", title.get(), subtitle.get());
    else if (hasTitle) hint = title;
    else if (hasSubtitle) hint = subtitle;
    YGLControl::setValueForProperty(hint.get(), kHintTextKey);
}

void HVGLMultiViewerItem::placeLayers(const Picture& picture)
{
    YRect f = appliedFrame();
    double s = picture.scale;
    // The scale in device pixels: a picture at 0.5 on a contents scale of 2 is drawn at 1.
    pictures_.setDrawnScale(s * double(appliedContentsScale()));
    double ax = f.x + frameOffset().x, ay = f.y + frameOffset().y;
    // The matrix scales about the scene's origin and so also moves the tile's corner; (1 - s) * ax
    // puts it back. With s = 0.5 and a corner at 100, scaling gives 50 and the term adds the other
    // 50. The rest centres the scaled picture in its area.
    double tx = (1 - s) * ax + picture.area.x + (picture.area.width - s * picture.width) / 2;
    double ty = (1 - s) * ay + picture.area.y + (picture.area.height - s * picture.height) / 2;
    YSmartPtr<YGLTransformValue> transform = YGLTransformValue::create(
        YGLMatrix4::makeScaleTranslate(float(s), float(s), 1, float(tx), float(ty), 0));
    layerHolder_->setValueForProperty(transform.get(), kTransformKey);
    // The shadow takes the unscaled picture size with the layers' transform, so its edges stay on
    // the picture's.
    shadow_->applyFrame({0, 0, picture.width, picture.height});
    shadow_->setValueForProperty(transform.get(), kTransformKey);
}

void HVGLMultiViewerItem::reportScale(double scale)
{
    double drawn = scale * double(appliedContentsScale());
    // Nothing is reported while the picture is hidden or the tile has active transactions, so
    // observers do not hear the steps of an animation.
    if (!layerHolder_->isVisibleApplied() || hasActiveTransactions()) return;
    // lastScale_ changes only with a report, so small steps add up until together they exceed the
    // threshold.
    if (std::fabs(double(lastScale_) - drawn) <= kScaleReportStep) return;
    lastScale_ = float(drawn);
    scaleChangedObservers.call(this, lastScale_);
}

// The order matters: the footer's height fixes the area, the area fixes the picture's scale, and
// the texts, layers and scale report all depend on that scale.
void HVGLMultiViewerItem::layoutContents(bool zoomedPresentation)
{
    YRect f = appliedFrame();
    double W = std::round(f.width), H = std::round(f.height);
    // The highlight reaches past the tile on each side, hence twice the outset in width and
    // height.
    highlight_->applyFrame({-kHighlightOutset, -kHighlightOutset, W + 2 * kHighlightOutset, H + 2 * kHighlightOutset});
    bool zoomed = pager_ && pager_->appliedZoomedItem() == this;
    // A zoomed tile gives the footer's room to the picture, whatever the footer's own wish is.
    bool show = footer_->wantsShown() && !zoomedPresentation && !zoomed;
    double footer = double(appliedFontScale()) * kFooterHeight;
    footer_->applyShownByLayout(show);
    // Called for the text sizes it measures; the result is not needed here.
    if (show) footerHeight();
    double footerH = layoutFooterHeight(show, footer);
    // A tile 200 high with a footer of 40 leaves an area 160 high that starts at 40.
    YRect area{0, footerH, W, H - footerH};
    placeIndicators(area);
    Picture picture = placePicture(area);
    if (show) placeFooterTexts(picture, W);
    else updateHintWithoutFooter();
    placeLayers(picture);
    reportScale(picture.scale);
}

void HVGLMultiViewerItem::updateReloadSpinner()
{
    // The spinner runs until content is there. A reload asked for while content is already shown
    // ends here before the spinner appears.
    if (reloadPending_ && layerHolder_->appliedHasContent()) reloadPending_ = false;
    if (spinner_->isVisibleApplied() != reloadPending_) spinner_->applyVisible(reloadPending_);
}

// --- Frame passes.

YGLMatrix4 HVGLMultiViewerItem::prepare(YGLPrepareInfo* info)
{
    // A picture that arrives after the last layout needs one of its own.
    if (!laidOutWithPicture_ && layerHolder_->hasContent()) needsLayout_ = true;
    if (needsLayout_) {
        // Cleared before the layout runs, so a request raised during it is kept for the next
        // frame.
        needsLayout_ = false;
        layoutContents(isPagerZoomed());
    }
    updateReloadSpinner();
    // The base comes last, so this frame is prepared with the frames and visibility just set.
    return YGLControl::prepare(info);
}

void HVGLMultiViewerItem::render(YGLRenderInfo* info)
{
    // A tile hidden by setShown(false) is needed again once the pager is zoomed. It is made opaque
    // and laid out here without its footer, because prepare has already passed for this frame.
    if (isPagerZoomed() && !shown_) {
        restoreShown();
        layoutContents(true);
    }
    YGLControl::render(info);
}

void HVGLMultiViewerItem::applyFrame(YRect rect)
{
    YGLControl::applyFrame(rect);
    // Only marks the layout as stale, so several frame changes before a prepare cost one layout.
    needsLayout_ = true;
}

// --- Events.

void HVGLMultiViewerItem::handleEvent(YGLHiLevelEvent* event)
{
    YGLRenderManager* manager = renderManager();
    YGLNotifierRenderer* root = manager ? YCastPtr<YGLNotifierRenderer>(manager->root()) : nullptr;
    YSmartPtr<YString> hint = hintText();
    if (const YGLHoverEvent* hover = YCastPtr<YGLHoverEvent>(event)) {
        // A tooltip needs both a root that can show it and a hint to put in it.
        if (!root || !hint) return;
        // No tooltip is scheduled while the tile's frame is moving or for the zoom item.
        // Cancelling has no such condition, so one scheduled earlier can still be withdrawn.
        if (hover->state == 0 && !hasActiveTransactionForKey(kFrameKey) && !(pager_ && pager_->isZoomItem(this)))
            root->scheduleTooltip(this);
        else if (hover->state == 2)
            root->cancelTooltip(this);
        return;
    }
    if (const YGLTapEvent* tap = YCastPtr<YGLTapEvent>(event)) {
        // An observer may drop the last outside reference to the item; this one keeps it alive
        // until the calls return.
        YSmartPtr<HVGLMultiViewerItem> hold(this);
        // A single tap also withdraws a waiting tooltip. Taps with a higher count than 2 call no
        // observer, and no tap is passed on to the base.
        if (tap->tapCount == 1) {
            if (root && hint) root->cancelTooltip(this);
            tappedObservers.call(this);
        } else if (tap->tapCount == 2) {
            doubleTappedObservers.call(this);
        }
        return;
    }
    YGLControl::handleEvent(event);
}

// A point counts only on the page in view, and then on what the tile shows: the footer's texts and
// icon first, then the highlight, the layers or the placeholder. Empty space beside a short title
// is therefore no hit. The same rules run on the applied state or on the state last set, as the
// flag asks.
bool HVGLMultiViewerItem::containsPoint(YPoint point, bool applied)
{
    bool onPage = pager_ && (applied ? pager_->intersectsVisiblePageApplied(appliedFrame())
                                     : pager_->intersectsVisiblePage(frame()));
    if (!onPage) return false;
    auto hits = [&](YGLSprite* sprite) { return applied ? sprite->hitTestAppliedPoint(point) : sprite->hitTestPoint(point); };
    auto shown = [&](YGLSprite* sprite) { return applied ? sprite->isShownApplied() : sprite->isShown(); };
    // A visible icon without a bitmap draws nothing, so it takes no hits either.
    bool iconShown = shown(userIcon_.get()) && (applied ? userIcon_->appliedBitmap() != nullptr : bool(userIcon_->bitmap()));
    if ((showsText(title_.get(), applied) && hits(title_.get())) ||
        (showsText(subtitle_.get(), applied) && hits(subtitle_.get())) || (iconShown && hits(userIcon_.get())))
        return true;
    // The highlight covers the tile and its margin, so while it is shown it alone decides for the
    // rest of the tile.
    if (shown(highlight_.get())) return hits(highlight_.get());
    if (applied ? layerHolder_->isShownApplied() : layerHolder_->isShown()) {
        std::vector<YGLSprite*> layers = layerSprites();
        // A point on one layer is enough; with no layer sprites there is no hit.
        return std::any_of(layers.begin(), layers.end(), hits);
    }
    return hits(placeholder_.get());
}

bool HVGLMultiViewerItem::hitTestPoint(YPoint point) { return containsPoint(point, false); }
bool HVGLMultiViewerItem::hitTestAppliedPoint(YPoint point) { return containsPoint(point, true); }
