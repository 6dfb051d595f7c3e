/*
 * Runs the overlays drawn above a scene: a tooltip, a notification with an optional icon, and two
 * corner labels for debug text and frame rate. Public setters submit properties to the render
 * manager, setValueForProperty stores them when they are applied, and the getters read the
 * manager's value first. Timing is done with animations on the root's own keys: a tooltip is a
 * delayed change of kTooltipControlKey, and a running kNotificationTimerKey holds back further
 * notifications. Labels are created on first use, as children of the root, and kept for the next
 * time.
 */
#include "ZoduDideruz/GLToolkit/YGLNotifierRenderer.h"

#include "ZoduDideruz/GLToolkit/YGLAnimationCurve.h"
#include "ZoduDideruz/GLToolkit/YGLControl.h"
#include "ZoduDideruz/GLToolkit/YGLRectValue.h"
#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"
#include "ZoduDideruz/GLToolkit/YGLYPointValue.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"
#include "ZoduDideruz/Bitmap/YFont.h"

#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

#include <cmath>
#include <cstdio>

const YClassName YGLNotifierRenderer::kClassName = "YGLNotifierRenderer";

YSmartPtr<YGLNotifierRenderer> YGLNotifierRenderer::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLNotifierRenderer> root = YMake<YGLNotifierRenderer>();
    root->setDefaultsFromRenderManager(manager);
    return root;
}

YGLNotifierRenderer::YGLNotifierRenderer() = default;

void* YGLNotifierRenderer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLRenderTree::cast(name);
}

void YGLNotifierRenderer::setRenderManager(YGLRenderManager* manager)
{
    YGLSceneObject::setRenderManager(manager);
    // The root never clears what the trees below it drew.
    YGLRenderTree::setValueForProperty(YNumber::numberWithInt(0).get(), kClearMaskKey);
}

// Applies a value to its field. A value that is null or of the wrong type does not fail: numbers
// become 0, and rectangles, margins and points fall back to their empty value.
bool YGLNotifierRenderer::setValueForProperty(YObject* value, int32_t key)
{
    const YNumber* number = YCastPtr<YNumber>(value);
    float seconds = number ? number->floatValue() : 0.0f;
    switch (key) {
    case kTooltipLabelKey:
        tooltipLabel_ = YCastPtr<YGLTextLabel>(value);
        return true;
    case kTooltipControlKey:
        // The key takes two kinds of value: a control shows its tooltip, while anything else hides
        // the tooltip, and a true number also opens the quick window.
        if (YGLControl* control = YCastPtr<YGLControl>(value)) {
            showTooltipNow(control);
        } else {
            // Cleared here because hideTooltipNow deals only with the label and the quick window.
            tooltipControl_ = nullptr;
            hideTooltipNow(number && number->boolValue());
        }
        return true;
    case kFadeInKey:
        fadeIn_ = seconds;
        return true;
    case kShowKey:
        show_ = seconds;
        return true;
    case kFadeOutKey:
        fadeOut_ = seconds;
        return true;
    case kNotificationInsetKey:
        // An inset, not a time; it shares the number read at the top.
        notificationInset_ = seconds;
        return true;
    case kQuickWindowKey:
    case kNotificationTimerKey:
        // Nothing is stored for these two keys. They matter only through what the manager holds or
        // animates for them, which is why valueForProperty answers false for both.
        return true;
    case kAreaRectKey: {
        const YGLRectValue* rect = YCastPtr<YGLRectValue>(value);
        areaRect_ = rect ? rect->value() : YRect();
        return true;
    }
    case kViewportRectKey: {
        const YGLRectValue* rect = YCastPtr<YGLRectValue>(value);
        viewportRect_ = rect ? rect->value() : YRect();
        // The viewport takes effect at once, cut to whole numbers: a width of 100.7 is passed on
        // as 100. Without a manager only the field changes.
        if (YGLStateManager* states = renderManager() ? renderManager()->stateManager() : nullptr)
            states->setViewPort(int32_t(viewportRect_.x), int32_t(viewportRect_.y), int32_t(viewportRect_.width),
                                int32_t(viewportRect_.height), false);
        return true;
    }
    case kMarginsKey: {
        const YGLMarginValue* margins = YCastPtr<YGLMarginValue>(value);
        margins_ = margins ? margins->value() : YGLMargins();
        return true;
    }
    case kPointerLocationKey: {
        const YGLYPointValue* point = YCastPtr<YGLYPointValue>(value);
        pointerLocation_ = point ? point->value() : YPoint{0, 0};
        return true;
    }
    default:
        return YGLRenderTree::setValueForProperty(value, key);
    }
}

// Answers with the applied fields, wrapped in new value objects; the typed getters below go
// through the manager instead.
YSmartPtr<YObject> YGLNotifierRenderer::valueForProperty(int32_t key) const
{
    switch (key) {
    case kTooltipLabelKey:
        return tooltipLabel_;
    case kTooltipControlKey:
        return tooltipControl_;
    case kFadeInKey:
        return YNumber::numberWithFloat(fadeIn_);
    case kShowKey:
        return YNumber::numberWithFloat(show_);
    case kFadeOutKey:
        return YNumber::numberWithFloat(fadeOut_);
    case kNotificationInsetKey:
        return YNumber::numberWithFloat(notificationInset_);
    case kQuickWindowKey:
    case kNotificationTimerKey:
        return YNumber::numberWithBool(false);
    case kAreaRectKey:
        return YGLRectValue::create(areaRect_);
    case kViewportRectKey:
        return YGLRectValue::create(viewportRect_);
    case kMarginsKey:
        return YGLMarginValue::create(margins_);
    case kPointerLocationKey:
        return YGLYPointValue::create(pointerLocation_);
    default:
        return YGLRenderTree::valueForProperty(key);
    }
}

float YGLNotifierRenderer::pendingFloat(int32_t key, float applied) const
{
    YGLRenderManager* manager = renderManager();
    // Without a manager the applied field is the only value there is. With one, a missing number
    // reads as 0, as it does when a value is applied.
    if (!manager) return applied;
    YSmartPtr<YNumber> number = manager->propertyValue<YNumber>(this, key);
    return number ? number->floatValue() : 0.0f;
}

// The same rule as pendingFloat for values kept in wrapper objects: V is the wrapper, T what it
// holds, and a missing wrapper gives a default T.
template <class V, class T> static T pendingOf(const YGLNotifierRenderer* root, int32_t key, const T& applied)
{
    YGLRenderManager* manager = root->renderManager();
    if (!manager) return applied;
    YSmartPtr<V> value = manager->propertyValue<V>(root, key);
    return value ? value->value() : T();
}

YRect YGLNotifierRenderer::areaRect() const { return pendingOf<YGLRectValue>(this, kAreaRectKey, areaRect_); }
void YGLNotifierRenderer::setAreaRect(YRect rect) { submitProperty(YGLRectValue::create(rect).get(), kAreaRectKey); }
YRect YGLNotifierRenderer::viewportRect() const
{
    return pendingOf<YGLRectValue>(this, kViewportRectKey, viewportRect_);
}
// Submits under kViewportRectKey, so viewportRect() is the getter that reads this value back.
void YGLNotifierRenderer::setSecondAreaRect(YRect rect)
{
    submitProperty(YGLRectValue::create(rect).get(), kViewportRectKey);
}
YPoint YGLNotifierRenderer::pointerLocation() const
{
    return pendingOf<YGLYPointValue>(this, kPointerLocationKey, pointerLocation_);
}
void YGLNotifierRenderer::setPointerLocation(YPoint location)
{
    submitProperty(YGLYPointValue::create(location).get(), kPointerLocationKey);
}
YGLMargins YGLNotifierRenderer::margins() const { return pendingOf<YGLMarginValue>(this, kMarginsKey, margins_); }
void YGLNotifierRenderer::setMargins(const YGLMargins& margins)
{
    submitProperty(YGLMarginValue::create(margins).get(), kMarginsKey);
}

float YGLNotifierRenderer::notificationInset() const { return pendingFloat(kNotificationInsetKey, notificationInset_); }
void YGLNotifierRenderer::setNotificationInset(float inset)
{
    submitProperty(YNumber::numberWithFloat(inset).get(), kNotificationInsetKey);
}
float YGLNotifierRenderer::fadeInDuration() const { return pendingFloat(kFadeInKey, fadeIn_); }
void YGLNotifierRenderer::setFadeInDuration(float s) { submitProperty(YNumber::numberWithFloat(s).get(), kFadeInKey); }
float YGLNotifierRenderer::showDuration() const { return pendingFloat(kShowKey, show_); }
void YGLNotifierRenderer::setShowDuration(float s) { submitProperty(YNumber::numberWithFloat(s).get(), kShowKey); }
float YGLNotifierRenderer::fadeOutDuration() const { return pendingFloat(kFadeOutKey, fadeOut_); }
void YGLNotifierRenderer::setFadeOutDuration(float s) { submitProperty(YNumber::numberWithFloat(s).get(), kFadeOutKey); }

// --- Tooltips.

bool YGLNotifierRenderer::isQuickTooltipWindowOpen() const
{
    // The manager is the only place to ask, since no field backs this key. hideTooltipNow puts the
    // true there; without a manager the window counts as closed.
    YGLRenderManager* manager = renderManager();
    YSmartPtr<YNumber> open = manager ? manager->propertyValue<YNumber>(this, kQuickWindowKey) : nullptr;
    return open && open->boolValue();
}

bool YGLNotifierRenderer::isShowingTooltipFor(const YGLControl* control) const
{
    YGLRenderManager* manager = renderManager();
    if (!manager || !control) return false;
    // Compares with the manager's value for the key, not with tooltipControl_, which is set only
    // when the tooltip is actually shown.
    return manager->propertyValue<YGLControl>(this, kTooltipControlKey).get() == control;
}

void YGLNotifierRenderer::scheduleTooltip(YGLControl* control)
{
    YGLRenderManager* manager = renderManager();
    if (!manager || !control) return;
    // Someone who already sees a tooltip, or has just left one, gets the next at once; otherwise
    // tooltipDelay_ applies. When the change is due, setValueForProperty receives the control and
    // calls showTooltipNow.
    bool visible = tooltipLabel_ && tooltipLabel_->alpha() > 0;
    float delay = (visible || isQuickTooltipWindowOpen()) ? 0.0f : tooltipDelay_;
    manager->animateProperty(this, nullptr, control, kTooltipControlKey, false, 0, delay, true);
}

void YGLNotifierRenderer::cancelTooltip(YGLControl* control)
{
    // Keeps a control from taking away another control's tooltip. A true answer also means that
    // there is a manager, so the next line needs no check.
    if (!isShowingTooltipFor(control)) return;
    renderManager()->animateProperty(this, nullptr, YNumber::numberWithBool(true).get(), kTooltipControlKey, false, 0,
                                     0, true);
}

void YGLNotifierRenderer::refreshTooltip(YGLControl* control)
{
    if (!isShowingTooltipFor(control)) return;
    // Submits the same control again with no delay, which runs showTooltipNow once more and so
    // picks up a changed hint text and restarts the fade.
    renderManager()->animateProperty(this, nullptr, control, kTooltipControlKey, false, 0, 0, true);
}

void YGLNotifierRenderer::hideTooltip(bool openQuickWindow)
{
    // Unlike cancelTooltip this does not ask whose tooltip it is, and the caller decides about the
    // quick window.
    if (YGLRenderManager* manager = renderManager())
        manager->animateProperty(this, nullptr, YNumber::numberWithBool(openQuickWindow).get(), kTooltipControlKey,
                                 false, 0, 0, true);
}

// Sets up a label with the apply methods, so it is ready within the same call. It starts at alpha
// 0; the caller has to fade it in or set its alpha.
YSmartPtr<YGLTextLabel> YGLNotifierRenderer::makeLabel(YFont* font, int32_t lineBreakMode, int32_t alignment)
{
    YSmartPtr<YGLTextLabel> label = YGLTextLabel::create(renderManager());
    label->applyFont(font);
    label->applyLineBreakMode(lineBreakMode);
    label->applyTextAlignment(alignment);
    label->applyAlpha(0);
    applyAddChild(label.get());
    return label;
}

void YGLNotifierRenderer::showTooltipNow(YGLControl* control)
{
    YGLRenderManager* manager = renderManager();
    if (!manager) return;
    // Must be set before layoutTooltip, which reads the hint text and the frame from it and
    // returns at once without it.
    tooltipControl_ = control;
    if (!tooltipLabel_) {
        YSmartPtr<YGLTextLabel> label = makeLabel(YFont::systemFontOfSize(tooltipFontSize_).get(), 2, 0);
        // Goes through the property, whose case in setValueForProperty fills tooltipLabel_; the
        // lines below depend on that.
        manager->applyPropertyNow(this, label.get(), kTooltipLabelKey);
    }
    layoutTooltip();
    float total = fadeIn_ + show_ + fadeOut_;
    // Guards the division in fraction. With no time to show anything, the label is laid out but no
    // fade is started.
    if (total <= 0) return;
    // Turns a time into a share of the whole on a scale of 0 to 65535. With 1 s in, 3 s shown and
    // 1 s out the total is 5, and the curve gets 13107 and 52428. One animation thus covers all
    // three phases. The result fits 16 bits as long as no duration is negative.
    auto fraction = [total](float seconds) { return uint16_t(std::lround(65535.0 * seconds / total)); };
    YGLAnimationCurve curve = YGLAnimationCurve::makeInHoldOut(fraction(fadeIn_), fraction(fadeIn_ + show_));
    // Into the working table at once, updating a running fade in place.
    manager->animatePropertyImmediately(tooltipLabel_.get(), YNumber::numberWithFloat(1).get(),
                                        YNumber::numberWithFloat(0).get(), YGLSprite::kAlphaKey, false, total, 0,
                                        curve);
}

void YGLNotifierRenderer::hideTooltipNow(bool openQuickWindow)
{
    YGLRenderManager* manager = renderManager();
    if (!manager || !tooltipLabel_) return;
    // The true is given to the manager with a delay of 0.5 and no length. Applying it stores
    // nothing, so the quick window lasts only as long as the manager holds the entry.
    if (openQuickWindow)
        manager->animateProperty(this, nullptr, YNumber::numberWithBool(true).get(), kQuickWindowKey, false, 0, 0.5f,
                                 true);
    // Sets the alpha to 0 without a fade, in place of the fade that showTooltipNow started.
    manager->animateProperty(tooltipLabel_.get(), nullptr, YNumber::numberWithFloat(0).get(), YGLSprite::kAlphaKey,
                             false, 0, 0, true);
}

YSize YGLNotifierRenderer::rootSize() const
{
    // Overlays are laid out against the applied frame, not a submitted one that has yet to take
    // effect.
    YRect frame = appliedFrame();
    return YSize{frame.width, frame.height};
}

void YGLNotifierRenderer::layoutTooltip()
{
    YGLRenderManager* manager = renderManager();
    if (!manager || !tooltipLabel_ || !tooltipControl_) return;
    YGLTextLabel* label = tooltipLabel_.get();
    label->applyText(tooltipControl_->appliedHintText());
    YSize root = rootSize();
    // The text may take half the root's width before it wraps; the large height leaves the number
    // of lines open.
    YSize text = label->textSizeInSize(YSize{root.width / 2, 9999});
    // The full values w and h serve the placing, the truncated ones the frame and the bitmap. With
    // an inset of 6, a text 80.5 wide gives w = 86.5 and width = 86.
    double w = text.width + tooltipInset_, h = text.height + tooltipInset_;
    double width = std::trunc(w), height = std::trunc(h);
    float scale = appliedContentsScale();
    if (YSmartPtr<YBitmap> background = YBitmap::bitmapWithFormat(kYBitmapFormatBGRA32)) {
        // The bitmap is measured in pixels: 86 units at a scale of 2 make 172.
        background->setSize(int64_t(width * scale), int64_t(height * scale));
        background->beginDrawing();
        YBitmapCanvas::create(background.get())->fillWithColor(tooltipBackground_.get());
        // Drawing has to be closed before the bitmap goes to the label.
        background->endDrawing();
        label->applyBackgroundBitmap(background.get());
    }
    YRect control = tooltipControl_->appliedTransformedFrame();
    // y grows upwards, so the tooltip's upper edge lies 20 below the pointer.
    double x = pointerLocation_.x, y = pointerLocation_.y - height - 20;
    // Keeps the left edge within the control's width, so that a pointer that has moved on does not
    // carry the tooltip far away.
    if (pointerLocation_.x < control.x) x = control.x;
    else if (pointerLocation_.x > control.x + control.width) x = control.x + control.width;
    // The vertical range runs from two tooltip heights below the control to one above it. For a
    // control at y = 100 and h = 20 the lowest y is 60, so a pointer at 90, which asks for 50,
    // gets 60.
    if (y < control.y - 2 * h) y = control.y - 2 * h;
    else if (y > control.y + control.height + h) y = control.y + control.height + h;
    // Comes last so that the root's right and upper edges win over the control's range: in a root
    // 800 wide, w = 86.5 at x = 750 moves to 713.5.
    if (x + w > root.width) x = root.width - w;
    if (y + h > root.height) y = root.height - h;
    manager->applyPropertyNow(label, YGLRectValue::create(YRect{x, y, width, height}).get(), YGLSprite::kFrameKey);
    // Relative to the label, not to the root. Half the inset is left on each side of the text.
    label->applyTextRect(YRect{(w - text.width) / 2, (h - text.height) / 2, text.width, 9999});
}

void YGLNotifierRenderer::applyFrame(YRect frame)
{
    // Read before the base call, which replaces the applied frame.
    YRect old = appliedFrame();
    YGLRenderTree::applyFrame(frame);
    bool changed = !YEqualRects(old, frame);
    // The tooltip was placed for the old frame, so a real change takes it down. The animations are
    // stopped before the alpha is set, or a running fade could write its own alpha again.
    if (tooltipLabel_ && changed) {
        tooltipControl_ = nullptr;
        tooltipLabel_->stopAllAnimationsNow(kDrop);
        tooltipLabel_->applyAlpha(0);
    }
    // The remaining labels stay up and are placed anew, even when the frame is unchanged.
    if (notificationLabel_) placeNotification();
    if (debugLabel_) placeCornerLabel(debugLabel_.get());
    if (frameRateLabel_) placeCornerLabel(frameRateLabel_.get());
}

// --- Notifications.

void YGLNotifierRenderer::setNotificationFont(YFont* font)
{
    // Without a label the font is only remembered, and showNotification uses it when it creates
    // one.
    if (notificationLabel_) notificationLabel_->setFont(font);
    else notificationFont_ = font;
}

void YGLNotifierRenderer::showNotification(YBitmap* background, YBitmap* icon, YString* text, int32_t position,
                                           float fadeIn)
{
    YGLRenderManager* manager = renderManager();
    // While the timer key is animating, a notification is still fading in and the new one is
    // dropped, not queued.
    if (!manager || manager->isAnimating(this, kNotificationTimerKey)) return;
    // The timer lasts as long as the fade in, but at least a thousandth of a second, so a fadeIn
    // of 0 still starts an animation with some length.
    manager->animateProperty(this, YNumber::numberWithBool(false).get(), YNumber::numberWithBool(true).get(),
                             kNotificationTimerKey, false, std::max(fadeIn, 1e-3f), 0, true);
    notificationPosition_ = position;
    float inset = notificationInset_;
    if (background || text) {
        if (notificationLabel_) {
            // A fade out left over from the last showing could otherwise go on and hide the new
            // text.
            notificationLabel_->stopAnimationsNow(YGLSprite::kAlphaKey, kDrop);
        } else {
            YSmartPtr<YFont> font = notificationFont_ ? notificationFont_ : YFont::boldSystemFontOfSize(16);
            notificationLabel_ = makeLabel(font.get(), 2, 2);
            notificationLabel_->applyTextColor(YColor::colorWithRGBA(255, 255, 255, 255).get());
        }
    }
    if (icon && !notificationIcon_) {
        notificationIcon_ = YGLSprite::create(manager);
        // Starts transparent, like a label from makeLabel, so that it can fade in.
        notificationIcon_->applyAlpha(0);
        applyAddChild(notificationIcon_.get());
    }
    // The label carries the layout, so an icon alone shows nothing as long as no earlier call has
    // made a label.
    if (!notificationLabel_) return;
    YGLTextLabel* label = notificationLabel_.get();
    YSize root = rootSize();
    YSize textSize = {0, 0};
    if (text) {
        label->applyText(text);
        // Leaves two insets on each side within the margins: one becomes the label's border, the
        // other stays free outside it. With a root of 800, an inset of 10 and margins of 20, the
        // text gets 800 - 40 - 40 = 720 and the label at most 740 of the 760 between the margins.
        textSize = label->textSizeInSize(
            YSize{root.width - 4 * inset - margins_.left - margins_.right, 9999});
    }
    // Kept because placeNotification runs again when the root's frame changes, without the text
    // being measured anew.
    notificationTextSize_ = textSize;
    double bw = textSize.width + 2 * inset, bh = textSize.height + 2 * inset;
    float scale = appliedContentsScale();
    // A scale of 0 would divide by zero below, so the background is skipped then.
    if (background && scale > 0) {
        YIntSize pixels = background->size();
        // The background's own size is the minimum and the text can widen it. At a scale of 2, 300
        // pixels are 150 units; a text 160 wide with an inset of 10 needs 180, so the label is 180
        // wide and its bitmap 360 pixels.
        bw = std::max(std::trunc(double(pixels.width) / scale), textSize.width + 2 * inset);
        bh = std::max(std::trunc(double(pixels.height) / scale), textSize.height + 2 * inset);
        if (YSmartPtr<YBitmap> stretched = YBitmap::bitmapWithFormat(kYBitmapFormatBGRA32)) {
            stretched->setSize(int64_t(bw * scale), int64_t(bh * scale));
            stretched->beginDrawing();
            // The source is opened for drawing as well as the target, and both are closed before
            // the label gets the result.
            background->beginDrawing();
            YBitmapCanvas::create(stretched.get())->drawBitmapStretched(background, YRect{0.5, 0.5, 0, 0});
            background->endDrawing();
            stretched->endDrawing();
            label->applyBackgroundBitmap(stretched.get());
        }
    }
    // The icon is set before the placing, which reads its size and whether it shows.
    if (notificationIcon_) {
        if (!icon) {
            // Hides an icon kept from an earlier notification, so that the placing lays the text
            // out as if there were none.
            notificationIcon_->applyVisible(false);
        } else {
            notificationIcon_->applyBitmap(icon);
            notificationIcon_->applyVisible(true);
            manager->animateProperty(notificationIcon_.get(), nullptr, YNumber::numberWithFloat(1).get(),
                                     YGLSprite::kAlphaKey, false, fadeIn, 0, true);
        }
    }
    // Position 3 leaves the label's frame alone: it is not sized here, and placeNotification
    // returns early for it too.
    if (position != 3)
        manager->applyPropertyNow(label, YGLRectValue::create(YRect{0, 0, bw, bh}).get(), YGLSprite::kFrameKey);
    placeNotification();
    manager->animateProperty(label, nullptr, YNumber::numberWithFloat(1).get(), YGLSprite::kAlphaKey, false, fadeIn, 0,
                             true);
}

// Places the label by the position within the root and the margins, keeping its size.
void YGLNotifierRenderer::placeNotification()
{
    // Called for a new notification and again from applyFrame, so it works from the label's
    // applied size and the stored position and text size.
    YGLRenderManager* manager = renderManager();
    if (!manager || !notificationLabel_ || notificationPosition_ == 3) return;
    YRect frame = notificationLabel_->appliedFrame();
    YSize root = rootSize();
    double w = frame.width, h = frame.height, x = frame.x, y = frame.y;
    // 0 is the centre, 1 bottom right, 2 top right and 4 top left; other values keep the current
    // origin. In a root of 800 × 600 with margins of 10, a label of 200 × 50 at position 2 goes to
    // (590, 540).
    switch (notificationPosition_) {
    case 0: x = (root.width - w) / 2; y = (root.height - h) / 2; break;
    case 1: x = root.width - w - margins_.right; y = margins_.bottom; break;
    case 2: x = root.width - w - margins_.right; y = root.height - h - margins_.top; break;
    case 4: x = margins_.left; y = root.height - h - margins_.top; break;
    default: break;
    }
    manager->applyPropertyNow(notificationLabel_.get(), YGLRectValue::create(YRect{x, y, w, h}).get(),
                              YGLSprite::kFrameKey);
    YSize text = notificationTextSize_;
    float inset = notificationInset_;
    // Looks at visibility, not alpha, since a new icon is still transparent at this point.
    bool withIcon = notificationIcon_ && notificationIcon_->isVisibleApplied();
    // The label's text rectangle counts from its top, as its bitmap does: with an icon the text
    // starts its height and the inset below the top.
    double textY = withIcon ? text.height + inset : (h - text.height) / 2;
    notificationLabel_->applyTextRect(YRect{(w - text.width) / 2, textY, text.width, 9999});
    // Only a centred notification places its icon; at the other positions the icon's frame is left
    // as it is.
    if (withIcon && notificationPosition_ == 0) {
        YIntSize icon = notificationIcon_->scaledBitmapSize();
        // Lifts the icon above the root's middle by half the text height plus half the inset. With
        // a root 600 high, text 20, inset 10 and an icon 64 high, y is 283 rather than 268.
        double iconY = (inset + text.height + root.height - double(icon.height)) / 2;
        manager->applyPropertyNow(notificationIcon_.get(),
                                  YGLRectValue::create(YRect{(root.width - double(icon.width)) / 2, iconY,
                                                             double(icon.width), double(icon.height)})
                                      .get(),
                                  YGLSprite::kFrameKey);
    }
}

void YGLNotifierRenderer::showNotificationTimed(YBitmap* background, YBitmap* icon, YString* text, int32_t position,
                                                float fadeIn, float show, float fadeOut)
{
    showNotification(background, icon, text, position, fadeIn);
    YGLRenderManager* manager = renderManager();
    if (!manager) return;
    // The cast gives both entries the same pointer type, which a braced list in a range loop
    // needs. Either may be null.
    for (YGLSprite* sprite : {static_cast<YGLSprite*>(notificationLabel_.get()), notificationIcon_.get()})
        if (sprite)
            manager->animateProperty(sprite, nullptr, YNumber::numberWithFloat(0).get(), YGLSprite::kAlphaKey, false,
                                     fadeOut, fadeIn + show, false);
}

void YGLNotifierRenderer::hideNotification(float fadeOut)
{
    YGLRenderManager* manager = renderManager();
    if (!manager) return;
    // Stopping the timer lets the next showNotification through at once, even if the fade in had
    // not finished.
    manager->stopAnimationsNow(this, kNotificationTimerKey, kDrop);
    for (YGLSprite* sprite : {static_cast<YGLSprite*>(notificationLabel_.get()), notificationIcon_.get()})
        if (sprite)
            manager->animateProperty(sprite, nullptr, YNumber::numberWithFloat(0).get(), YGLSprite::kAlphaKey, false,
                                     fadeOut, 0, true);
}

// --- Counters.

void YGLNotifierRenderer::placeCornerLabel(YGLTextLabel* label)
{
    // Measures the label's current text, so the text has to be applied before this is called.
    YGLRenderManager* manager = renderManager();
    if (!manager || !label) return;
    YSize text = label->textSize();
    float descent = label->appliedFont() ? label->appliedFont()->descent() : 0;
    YSize root = rootSize();
    // Puts the label at the upper left with 5 units free above it: in a root 600 high, a text 12
    // high gives y = 573 and a height of 22, so the top is at 595.
    manager->applyPropertyNow(
        label, YGLRectValue::create(YRect{10, root.height - text.height - 15, text.width + 10, text.height + 10}).get(),
        YGLSprite::kFrameKey);
    // Moves the text down by the font's descent and 5 more within the label; without a font the
    // descent counts as 0.
    label->applyTextRect(YRect{0, descent + 5, text.width + 10, text.height + 10});
}

void YGLNotifierRenderer::setDebugText(YString* text)
{
    if (!debugLabel_) {
        debugLabel_ = makeLabel(YFont::systemFontOfSize(tooltipFontSize_).get(), 0, 0);
        // Undoes the alpha of 0 that makeLabel leaves, since this label appears without a fade.
        debugLabel_->applyAlpha(1);
        debugLabel_->setBackgroundColor(YColor::whiteColor().get());
    }
    // The text comes before the placing, so the label's frame fits the new length.
    debugLabel_->applyText(text);
    placeCornerLabel(debugLabel_.get());
}

YGLTextLabel* YGLNotifierRenderer::frameRateLabel()
{
    if (!frameRateLabel_) {
        frameRateLabel_ = makeLabel(YFont::systemFontOfSize(tooltipFontSize_).get(), 0, 0);
        frameRateLabel_->applyAlpha(1);
        frameRateLabel_->setBackgroundColor(YColor::whiteColor().get());
        // Created hidden. setFrameRate updates the text and place but does not show the label, so
        // whoever wants to see it must make it visible.
        frameRateLabel_->applyVisible(false);
    }
    return frameRateLabel_.get();
}

void YGLNotifierRenderer::setFrameRate(float framesPerSecond)
{
    char text[32];
    // snprintf stops at the buffer's size and ends the text with a null, so an extreme rate is cut
    // short and cannot overrun; 59.94 gives "FPS: 59.9".
    snprintf(text, sizeof text, "FPS: %.1f", double(framesPerSecond));
    YGLTextLabel* label = frameRateLabel();
    label->applyText(YString::stringWithUTF8String(text).get());
    placeCornerLabel(label);
}
