/*
 * A push button that shows one of several images according to its state. Touch, mouse and hover
 * handlers submit flag changes and fire callbacks; setValueForProperty writes the applied flags
 * and images. On a drawing pass prepare picks a texture from the applied flags and makes it the
 * control's texture. The handlers ask isPressed, isHighlighted and similar getters instead, and
 * those backed by flag() prefer a pending value, so an event sees the effect of the one before it
 * even if that is not applied yet.
 */
#include "ZoduDideruz/GLToolkit/YGLButton.h"

#include "ZoduDideruz/GLToolkit/YGLHoverEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMouseOverWindowEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMultiTouchEvent.h"
#include "ZoduDideruz/GLToolkit/YGLNotifierRenderer.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"
#include "ZoduDideruz/GLToolkit/YGLTapEvent.h"
#include "ZoduDideruz/GLToolkit/YGLTouch.h"

#include "RizuDuvadudova/YNumber.h"

const YClassName YGLButton::kClassName = "YGLButton";

YSmartPtr<YGLButton> YGLButton::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLButton> button = YMake<YGLButton>();
    button->setDefaultsFromRenderManager(manager);
    return button;
}

YGLButton::~YGLButton()
{
    // The textures go to the drawing thread, as the displayed one does.
    for (YSmartPtr<YGLTexture>& texture : textures_)
        handOver(texture);
}

void* YGLButton::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLControl::cast(name);
}

bool YGLButton::setValueForProperty(YObject* value, int32_t key)
{
    // Image keys are consecutive, and the offset from the first is the slot in bitmaps_ and
    // textures_.
    if (key >= kFirstImageKey && key < kFirstImageKey + kImageCount) {
        applyImage(key - kFirstImageKey, YCastPtr<YBitmap>(value));
        return true;
    }
    if (key >= kHighlightedKey && key <= kHoveredKey) {
        const YNumber* number = YCastPtr<YNumber>(value);
        bool on = number && number->boolValue();
        // Indexed by key offset, so the order must follow the key numbers and match the array in
        // valueForProperty. Null or a value that is not a number turns the flag off.
        bool* flags[] = {&highlighted_, &selected_, &toggles_, &hovered_};
        *flags[key - kHighlightedKey] = on;
        return true;
    }
    return YGLControl::setValueForProperty(value, key);
}

// Reports applied values; pending ones are read through flag() and image().
YSmartPtr<YObject> YGLButton::valueForProperty(int32_t key) const
{
    if (key >= kFirstImageKey && key < kFirstImageKey + kImageCount) return bitmaps_[key - kFirstImageKey];
    if (key >= kHighlightedKey && key <= kHoveredKey) {
        const bool flags[] = {highlighted_, selected_, toggles_, hovered_};
        return YNumber::numberWithBool(flags[key - kHighlightedKey]);
    }
    return YGLControl::valueForProperty(key);
}

void YGLButton::applyImage(int image, YBitmap* bitmap)
{
    bitmaps_[image] = bitmap;
    // A slot gets its texture once and reuses it for later bitmaps. Without a state manager the
    // bitmap is kept but the slot stays without a texture.
    if (!textures_[image]) {
        YGLRenderManager* manager = renderManager();
        if (YGLStateManager* states = manager ? manager->stateManager() : nullptr)
            textures_[image] = states->newTexture(appliedFilteringMode());
    }
    if (textures_[image]) textures_[image]->setBitmap(bitmap);
    // The normal image becomes the displayed texture at once, without waiting for prepare to
    // choose.
    if (image == kNormal) YGLControl::setValueForProperty(textures_[image].get(), kTextureKey);
}

// Does not call the base's applyBitmap: the displayed texture comes from the image slots.
void YGLButton::applyBitmap(YBitmap* bitmap) { storeBitmap(bitmap); }

void YGLButton::applyFilteringMode(YGLTextureFilteringMode mode)
{
    YGLControl::applyFilteringMode(mode);
    // Covers the images not on display as well, so a change of state does not change the
    // filtering.
    for (YSmartPtr<YGLTexture>& texture : textures_)
        if (texture) texture->setFilteringMode(mode);
}

void YGLButton::setEnabledDirect(bool enabled)
{
    YGLControl::setEnabledDirect(enabled);
    // handleEvent ignores hover events while the button is disabled, so the pointer's leaving
    // would go unnoticed and the button could come back still hovered.
    if (!enabled) hovered_ = false;
}

// Returns the first listed slot that has a texture, or kImageCount for none, which prepare turns
// into a null texture.
int YGLButton::firstExisting(std::initializer_list<int> images) const
{
    for (int image : images)
        if (textures_[image]) return image;
    return kImageCount;
}

// Disabled outranks highlighted, and highlighted outranks hovered. Each list runs from the best
// match to its substitutes: a selected, hovered button with textures only for kNormal and kHover
// gets kHover.
int YGLButton::chooseTexture() const
{
    if (!isEnabledApplied()) return selected_ ? firstExisting({kSelectedDisabled, kDisabled}) : firstExisting({kDisabled});
    if (!selected_) {
        if (highlighted_) return firstExisting({kPressed, kNormal});
        if (hovered_) return firstExisting({kHover, kNormal});
        return firstExisting({kNormal});
    }
    if (highlighted_) return firstExisting({kSelectedPressed, kPressed});
    if (hovered_) return firstExisting({kSelectedHover, kHover, kSelectedNormal});
    return firstExisting({kSelectedNormal});
}

YGLMatrix4 YGLButton::prepare(YGLPrepareInfo* info)
{
    // A picking pass leaves the texture as it is. Otherwise the choice comes before the base's
    // prepare, so that the base already works with the new texture.
    if (info && !info->picking) {
        int image = chooseTexture();
        YGLControl::setValueForProperty(image < kImageCount ? textures_[image].get() : nullptr, kTextureKey);
    }
    return YGLControl::prepare(info);
}

// --- Events.

void YGLButton::fireButton(YCallback<YGLButton*>& callbacks)
{
    // A callback may drop the last other reference to the button; this one keeps it alive until
    // the call returns.
    YSmartPtr<YGLButton> hold(this);
    callbacks.call(this);
}

// Two lists hear of a click: first the control's general one, then the one whose callbacks receive
// the button itself.
void YGLButton::click()
{
    fire(clickedCallbacks);
    fireButton(buttonClickedCallbacks);
}

void YGLButton::releaseInside()
{
    // The selection flips before the callbacks run, so one that asks isSelected() gets the new
    // state.
    if (togglesSelection()) setSelected(!isSelected());
    click();
}

// Follows only the first touch of the event. Phase 0 starts a press, 1 moves it and 2 ends it.
// Sliding off clears the highlight but keeps the press, so sliding back and lifting inside still
// counts as a click.
void YGLButton::handleTouchEvent(YGLMultiTouchEvent* event)
{
    if (!isEnabled() || !event || !event->touches || event->touches->count() == 0) return;
    YGLTouch* touch = YCastPtr<YGLTouch>(event->touches->objectAtIndex(0));
    if (!touch) return;
    if (touch->phase == 0) {
        // A repeated start during a press is ignored, so pressedCallbacks fire once a press.
        if (isPressed()) return;
        setHighlighted(true);
        setPressed(true);
        fire(pressedCallbacks);
    } else if (touch->phase == 1) {
        if (!isPressed()) return;
        bool inside = hitTestTouch(touch);
        // Submits a change only when the touch crosses the edge, not on every move.
        if (inside != isHighlighted()) setHighlighted(inside);
    } else if (touch->phase == 2) {
        if (!isPressed()) return;
        // Both flags are cleared before any callback runs, so callbacks find the button released.
        setHighlighted(false);
        setPressed(false);
        if (hitTestTouch(touch)) releaseInside();
        else fire(releasedOutsideCallbacks);
    }
}

void YGLButton::handleMouseEvent(YGLMouseEvent* event)
{
    if (!event || !isEnabled()) return;
    YGLRenderManager* manager = renderManager();
    if (event->kind == YGLMouseEvent::kLeftDown) {
        if (YGLNotifierRenderer* root = manager ? YCastPtr<YGLNotifierRenderer>(manager->root()) : nullptr)
            root->cancelTooltip(this);
        // With the capture the button also gets the release when the pointer has left it, which is
        // what lets it fire releasedOutsideCallbacks.
        if (manager) manager->setPointerCapture(this);
        setHighlighted(true);
        setPressed(true);
        fire(pressedCallbacks);
    } else if (event->kind == YGLMouseEvent::kLeftUp) {
        if (!isPressed()) return;
        // Giving up the capture or running callbacks could release the button while this method
        // still uses it.
        YSmartPtr<YGLButton> hold(this);
        // Gives the capture up only if this button still holds it, so as not to take it from
        // another object.
        if (manager && manager->pointerCapture() == this) manager->setPointerCapture(nullptr);
        setHighlighted(false);
        setPressed(false);
        if (hitTestMouse(event)) releaseInside();
        else fire(releasedOutsideCallbacks);
    }
}

void YGLButton::handleEvent(YGLHiLevelEvent* event)
{
    YGLControl::handleEvent(event);
    if (!event || !isEnabled()) return;
    if (const YGLHoverEvent* hover = YCastPtr<YGLHoverEvent>(event)) {
        // State 0 is entering and 2 is leaving; other states change nothing here.
        if (hover->state != 0 && hover->state != 2) return;
        const bool entered = hover->state == 0;
        // Does for the mouse what phase 1 does for touch: leaving during a press removes the
        // highlight, and coming back restores it.
        if (isPressed()) setHighlighted(entered);
        setFlag(kHoveredKey, entered);
    } else if (YCastPtr<YGLMouseOverWindowEvent>(event)) {
        if (!isPressed()) return;
        // The press ends here; so does its pointer capture, or the view would keep sending the
        // pointer to a button that no longer waits for it.
        YGLRenderManager* manager = renderManager();
        if (manager && manager->pointerCapture() == this) manager->setPointerCapture(nullptr);
        setHighlighted(false);
        setPressed(false);
        fire(releasedOutsideCallbacks);
    } else if (YCastPtr<YGLTapEvent>(event) && event->state == 2) {
        // A completed tap has its own list and neither toggles the selection nor counts as a
        // click.
        fireButton(tappedCallbacks);
    }
}

// --- Properties.

bool YGLButton::flag(int32_t key, bool applied) const
{
    // A pending number wins, a pending object of another type reads as false, and with nothing
    // pending the applied flag is returned. This matches how setValueForProperty would apply the
    // same value.
    YSmartPtr<YObject> value = pendingProperty(key);
    const YNumber* number = YCastPtr<YNumber>(value.get());
    return number ? number->boolValue() : (value ? false : applied);
}

void YGLButton::setFlag(int32_t key, bool value) { submitProperty(YNumber::numberWithBool(value).get(), key); }

bool YGLButton::isHighlighted() const { return flag(kHighlightedKey, highlighted_); }
void YGLButton::setHighlighted(bool highlighted) { setFlag(kHighlightedKey, highlighted); }
bool YGLButton::isSelected() const { return flag(kSelectedKey, selected_); }
void YGLButton::setSelected(bool selected) { setFlag(kSelectedKey, selected); }
bool YGLButton::togglesSelection() const { return flag(kTogglesKey, toggles_); }
void YGLButton::setTogglesSelection(bool toggles) { setFlag(kTogglesKey, toggles); }
bool YGLButton::isHovered() const { return flag(kHoveredKey, hovered_); }

YSmartPtr<YBitmap> YGLButton::image(int layer, bool selected) const
{
    return YCast<YBitmap>(pendingProperty(kFirstImageKey + imageIndex(layer, selected)).get());
}

// Layers 0 to 3 are the ones the named setters below use; imageIndex turns the layer and the
// selected choice into a slot.
void YGLButton::setImage(int layer, YBitmap* bitmap, bool selected)
{
    submitProperty(bitmap, kFirstImageKey + imageIndex(layer, selected));
}

void YGLButton::setImageBitmap(YBitmap* bitmap, bool selected)
{
    setImage(0, bitmap, selected);
    // The unselected first image also serves as the control's own bitmap; the selected one leaves
    // that alone.
    if (!selected) setBitmap(bitmap);
}
void YGLButton::setSecondLayerBitmap(YBitmap* bitmap, bool selected) { setImage(1, bitmap, selected); }
void YGLButton::setThirdLayerBitmap(YBitmap* bitmap, bool selected) { setImage(2, bitmap, selected); }
void YGLButton::setFourthLayerBitmap(YBitmap* bitmap, bool selected) { setImage(3, bitmap, selected); }
YSmartPtr<YBitmap> YGLButton::imageBitmap(bool selected) const { return image(0, selected); }
YSmartPtr<YBitmap> YGLButton::secondLayerBitmap(bool selected) const { return image(1, selected); }
YSmartPtr<YBitmap> YGLButton::thirdLayerBitmap(bool selected) const { return image(2, selected); }
YSmartPtr<YBitmap> YGLButton::fourthLayerBitmap(bool selected) const { return image(3, selected); }

// This and the next three fill the slot directly, without submitting a property.
void YGLButton::applyImageBitmap(YBitmap* bitmap, bool selected) { applyImage(imageIndex(0, selected), bitmap); }
void YGLButton::applySecondLayerBitmap(YBitmap* bitmap, bool selected) { applyImage(imageIndex(1, selected), bitmap); }
void YGLButton::applyThirdLayerBitmap(YBitmap* bitmap, bool selected) { applyImage(imageIndex(2, selected), bitmap); }
void YGLButton::applyFourthLayerBitmap(YBitmap* bitmap, bool selected)
{
    applyImage(imageIndex(3, selected), bitmap);
}
