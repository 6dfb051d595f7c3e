// The input a session receives from its viewer and from the dispatcher's keyboard routing, the
// keyboard focus it follows and the keyboard profile it applies. A session takes input only once
// its first framebuffer is in (state 13), while neither the user's observe mode nor the session's
// observe-only flag is set, and for most input only while it has the keyboard focus. No line here
// names a typed key or its keysym.

#include "Client/Desktop/Sources/Shell/HVPrintable.h"
#include "Client/Desktop/Sources/Shell/HVServerConnection.h"

#include "Client/Desktop/Sources/Models/Settings/HVKeyMapper.h"
#include "Client/Desktop/Sources/Models/Settings/HVShortcutMapping.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Engine/RFB/Session/MHVAppleGestures.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cstring>

namespace {

const char* const kHVServerConnectionInputTag = "ServerConnection";

struct HVServerConnectionModifierBit {
    const char* name;
    uint16_t bit;
};

// The bits of a shortcut's modifier mask; left and right keys give the same bit.
constexpr HVServerConnectionModifierBit kHVServerConnectionModifierBits[] = {
    {"modifier_shift", 0x1},       {"modifier_shift_right", 0x1}, {"modifier_alt", 0x2},
    {"modifier_alt_right", 0x2},   {"modifier_ctrl", 0x4},        {"modifier_ctrl_right", 0x4},
    {"modifier_cmd", 0x8},         {"modifier_cmd_right", 0x8},   {"modifier_win", 0x10},
    {"modifier_win_right", 0x10},
};

// The order in which a mapping's target modifiers are held.
constexpr HVServerConnectionModifierBit kHVServerConnectionTargetOrder[] = {
    {"modifier_shift", 0x1}, {"modifier_ctrl", 0x4}, {"modifier_alt", 0x2}, {"modifier_cmd", 0x8},
    {"modifier_win", 0x10},
};

uint16_t HVServerConnectionMaskOf(const YArray* names)
{
    uint16_t mask = 0;
    for (uint64_t i = 0; names && i < names->count(); ++i) {
        YSmartPtr<YString> name = names->stringAtIndex(i);
        const char* text = name ? name->UTF8String() : nullptr;
        if (!text) continue;
        for (const HVServerConnectionModifierBit& entry : kHVServerConnectionModifierBits)
            if (std::strcmp(entry.name, text) == 0) mask |= entry.bit;
    }
    return mask;
}

bool HVServerConnectionIsMacProfile(const YString* profile)
{
    const char* text = profile ? profile->UTF8String() : nullptr;
    return text && (std::strcmp(text, "macVESK") == 0 || std::strcmp(text, "macSS") == 0);
}

} // namespace

// --- Pointer, scroll, focus and drag.

void HVServerConnection::setFocused(bool focused)
{
    if (!input_.changeFocus(focused)) return;
    if (!focused) YLog(kHVServerConnectionInputTag, this, kYLogLevelDebug, "focus lost, isDragging %d.", int(input_.isDragging()));
    if (remoteConnection() && !input_.isDragging()) {
        // Releases any button still held on the remote side.
        input_.releaseButtons();
        const YIntPoint pointer = input_.lastPointer();
        remoteConnection()->sendPointerEvent(0, pointer.x, pointer.y, false);
    }
    input_.setDragging(false);
}

void HVServerConnection::viewerActivated()
{
    if (input_.isFocused()) return;
    YLog(kHVServerConnectionInputTag, this, kYLogLevelDebug, "viewer activated.");
    if (delegates_.connection()) delegates_.connection()->connectionFocused(this);
}

void HVServerConnection::viewerDeactivated()
{
    if (!input_.isFocused()) return;
    YLog(kHVServerConnectionInputTag, this, kYLogLevelDebug, "viewer deactivated.");
    if (remoteConnection()) remoteConnection()->releaseAllModifiers();
    if (delegates_.connection()) delegates_.connection()->connectionUnfocused(this);
}

void HVServerConnection::relinquishFocus()
{
    if (!input_.isFocused() || isInputBlocked()) return;
    YLog(kHVServerConnectionInputTag, this, kYLogLevelDebug, "renderer view: relinquishing focus.");
    if (delegates_.connection()) delegates_.connection()->connectionUnfocused(this);
}

void HVServerConnection::sendPointerEvent(uint8_t buttons, int64_t x, int64_t y, bool force)
{
    if (!isLive()) return;
    if (!force && (isInputBlocked() || !input_.isFocused())) return;
    if (!force && input_.isRepeat(buttons, x, y)) return;
    remoteConnection()->sendPointerEvent(buttons, x, y, false);
    input_.pointerSent(buttons, x, y);
}

void HVServerConnection::sendScroll(float x, float y, float deltaX, float deltaY)
{
    if (isInputBlocked() || !input_.isFocused()) return;
    YLog(kHVServerConnectionInputTag, this, kYLogLevelDebug, "renderer view: mouse scrolled: %f %f.", double(deltaX),
         double(deltaY));
    if (remoteConnection()) remoteConnection()->sendScroll(int64_t(x), int64_t(y), deltaX, deltaY);
    input_.pointerMoved(int64_t(x), int64_t(y));
}

void HVServerConnection::requestFocus(int64_t x, int64_t y)
{
    if (!isLive() || isInputBlocked() || input_.isFocused() || isPlayback()) return;
    YLog(kHVServerConnectionInputTag, this, kYLogLevelDebug, "renderer view: requesting focus @ %d %d.", int(x), int(y));
    if (delegates_.connection()) delegates_.connection()->connectionFocused(this);
}

void HVServerConnection::dragStarted()
{
    if (isInputBlocked()) return;
    YLog(kHVServerConnectionInputTag, this, kYLogLevelDebug, "renderer view: drag started.");
    input_.setDragging(true);
}

// --- Keys, text, modifiers and Caps Lock.

void HVServerConnection::sendXKeysym(uint16_t keysym, const YString* text, bool deadKey, bool down)
{
    if (!isLive() || isInputBlocked() || !input_.isFocused() || isPlayback()) return;
    if (!input_.keyPassed(keysym, down)) {
        YLog(kHVServerConnectionInputTag, this, kYLogLevelDebug, "dropping the release of a key never pressed here.");
        return;
    }
    YResult result = remoteConnection()->sendKeyWithCharacters(keysym, text, down, deadKey);
    if (result < 0)
        YLog(kHVServerConnectionInputTag, this, kYLogLevelWarn, "failed to send XKeysym: %s.", YResultMessage(result));
}

void HVServerConnection::sendUnicodeString(const YString* text)
{
    if (!isLive() || isInputBlocked() || !input_.isFocused() || !text) return;
    YLog(kHVServerConnectionInputTag, this, kYLogLevelDebug, "sending unicode string (len %d).", int(text->length()));
    remoteConnection()->sendString(text);
}

void HVServerConnection::changeModifierState(const YString* name, bool down)
{
    // A release passes without the focus, so that no remote computer keeps a key held.
    if (!isLive() || isInputBlocked() || (down && !input_.isFocused())) return;
    remoteConnection()->changeKeyModifierState(name, down);
}

void HVServerConnection::changeCapsLockState(bool down, bool active, bool willSendUp)
{
    if (!isLive() || isInputBlocked() || (active && !input_.isFocused())) return;
    YLog(kHVServerConnectionInputTag, this, kYLogLevelDebug, "caps lock state: %d %d %d.", int(down), int(active),
         int(willSendUp));
    remoteConnection()->changeCapsLockState(down, active, willSendUp);
}

bool HVServerConnection::handleMappedKey(uint16_t keysym)
{
    if (!isLive() || isInputBlocked() || !input_.isFocused()) return false;
    YSmartPtr<YArray> held = remoteConnection()->pressedKeyModifiers();
    YSmartPtr<HVKeyMapper> mapper = HVKeyMapper::sharedMapper();
    YString* profile = keyboardProfile_.profile();
    YSmartPtr<HVShortcutMapping> mapping =
        mapper && profile ? mapper->findShortcutMapping(profile, HVServerConnectionMaskOf(held), keysym) : nullptr;
    if (!mapping) {
        YLog(kHVServerConnectionInputTag, this, kYLogLevelDebug, "not mapped, ignoring.");
        return false;
    }
    YSmartPtr<YString> description = mapping->description();
    YLog(kHVServerConnectionInputTag, this, kYLogLevelDebug, "found mapping: %s.", YDescriptionText(description.get()).c_str());
    YLog(kHVServerConnectionInputTag, this, kYLogLevelDebug, ">>>> sending mapped sequence...");
    sendMappedSequence(mapping, held);
    YLog(kHVServerConnectionInputTag, this, kYLogLevelDebug, "<<<< done.");
    if (viewer_) viewer_->showMappedShortcut(mapping, !HVServerConnectionIsMacProfile(profile));
    return true;
}

void HVServerConnection::sendMappedSequence(const HVShortcutMapping* mapping, YArray* held)
{
    YSmartPtr<YMutableArray> targets = YMutableArray::array();
    for (const HVServerConnectionModifierBit& entry : kHVServerConnectionTargetOrder)
        if (mapping->toModifiers & entry.bit) targets->addObject(YStr(entry.name).get());
    remoteConnection()->setPressedKeyModifiers(targets);
    remoteConnection()->sendKeyWithCharacters(mapping->toXKeysym, nullptr, true, false);
    remoteConnection()->sendKeyWithCharacters(mapping->toXKeysym, nullptr, false, false);
    remoteConnection()->setPressedKeyModifiers(held);
}

bool HVServerConnection::hasMappedModifierPressed() const
{
    if (!remoteConnection()) return false;
    YSmartPtr<YArray> held = remoteConnection()->pressedKeyModifiers();
    YSmartPtr<YDictionary> map = remoteConnection()->modifierMapping();
    if (!held || held->count() == 0 || !map) return false;
    for (uint64_t i = 0; i < held->count(); ++i)
        if (map->objectForKey(held->objectAtIndex(i))) return true;
    return false;
}

bool HVServerConnection::isModifierSuppressed(const YString* name) const
{
    if (!remoteConnection() || !name) return false;
    YSmartPtr<YDictionary> map = remoteConnection()->modifierMapping();
    YSmartPtr<YString> target = map ? map->stringForKey(name) : nullptr;
    return target && target->isEqualToString(YStr("modifier_null").get());
}

YSmartPtr<YString> HVServerConnection::keyboardModeName() const
{
    const char* comment = "[Desktop] Viewer - keyboard mode";
    switch (keyboardProfile_.mode()) {
    case kKeyboardModeSmart: return YLocalizedString("Smart", comment);
    case kKeyboardModeRaw: return YLocalizedString("Raw", comment);
    case kKeyboardModeRawAllShortcuts: return YLocalizedString("Raw, all shortcuts", comment);
    default:
        YLog(kHVServerConnectionInputTag, this, kYLogLevelDebug, "unknown keyboard mode [%d].", keyboardProfile_.mode());
        return nullptr;
    }
}

YSmartPtr<YString> HVServerConnection::focusedKeyboardModeName() const
{
    return input_.isFocused() ? keyboardModeName() : nullptr;
}

// --- The keyboard profile.

YSmartPtr<YString> HVServerConnection::keyboardProfileForSettings(const HVCommonSettings* settings)
{
    return HVServerConnectionKeyboardProfile::profileForSettings(settings);
}

void HVServerConnection::setUpKeyboardProfile()
{
    YSmartPtr<RFBServerSettings> copy = remoteConnection() ? remoteConnection()->settingsCopy() : nullptr;
    keyboardProfile_.choose(copy.get());
    YLog(kHVServerConnectionInputTag, this, kYLogLevelDebug, "set up keyboard profile: [%s].",
         HVPrintable(keyboardProfile_.profile(), "(null)"));
    updateKeyboardProfile();
}

void HVServerConnection::updateKeyboardProfile()
{
    YString* profile = keyboardProfile_.profile();
    if (!profile) return;
    YSmartPtr<HVKeyMapper> mapper = HVKeyMapper::sharedMapper();
    if (!mapper) return;
    keyboardProfile_.takeMode(mapper.get());
    YLog(kHVServerConnectionInputTag, this, kYLogLevelDebug, "updating keyboard profile: [%s], mode: %d.", profile->UTF8String(),
         keyboardProfile_.mode());
    if (!remoteConnection()) return;
    YSmartPtr<YMutableDictionary> modifiers = mapper->modifiers(profile);
    YSmartPtr<YString> text = modifiers ? modifiers->description() : nullptr;
    YLog(kHVServerConnectionInputTag, this, kYLogLevelDebug, "modifier map: %s", HVPrintable(text.get(), "(null)"));
    remoteConnection()->setModifierMapping(modifiers.get());
}

// --- Gestures.

MHVAppleGestures* HVServerConnection::gesturesFor(bool* handled) const
{
    // A blocked session counts the gesture as handled, so the view drops it.
    *handled = isInputBlocked();
    return *handled ? nullptr : appleGestures();
}

bool HVServerConnection::beginGesture(int16_t kind, uint16_t x, uint16_t y)
{
    bool handled = false;
    MHVAppleGestures* gestures = gesturesFor(&handled);
    return handled || (gestures && gestures->sendAppleGestureStart(uint32_t(kind), x, y) == kYResultOK);
}

bool HVServerConnection::endGesture(int16_t kind, uint16_t x, uint16_t y)
{
    bool handled = false;
    MHVAppleGestures* gestures = gesturesFor(&handled);
    return handled || (gestures && gestures->sendAppleGestureEnd(uint32_t(kind), x, y) == kYResultOK);
}

bool HVServerConnection::sendLookup(uint16_t x, uint16_t y)
{
    bool handled = false;
    MHVAppleGestures* gestures = gesturesFor(&handled);
    return handled || (gestures && gestures->sendAppleGestureLookup(x, y) == kYResultOK);
}

bool HVServerConnection::sendMagnification(uint16_t x, uint16_t y, float magnification)
{
    bool handled = false;
    MHVAppleGestures* gestures = gesturesFor(&handled);
    return handled || (gestures && gestures->sendAppleGestureMagnify(x, y, double(magnification)) == kYResultOK);
}

bool HVServerConnection::sendRotation(uint16_t x, uint16_t y, float rotation)
{
    bool handled = false;
    MHVAppleGestures* gestures = gesturesFor(&handled);
    return handled || (gestures && gestures->sendAppleGestureRotation(x, y, double(rotation)) == kYResultOK);
}

bool HVServerConnection::sendSwipe(const HVSwipeFields& swipe)
{
    bool handled = false;
    MHVAppleGestures* gestures = gesturesFor(&handled);
    if (handled || !gestures) return handled;
    MHVAppleGestures::AppleSwipe values;
    values.i1 = swipe.i1, values.i2 = swipe.i2, values.i3 = swipe.i3, values.i4 = swipe.i4;
    values.x = swipe.x, values.y = swipe.y;
    values.f1 = swipe.f1, values.f2 = swipe.f2, values.f3 = swipe.f3;
    values.f4 = swipe.f4, values.f5 = swipe.f5, values.f6 = swipe.f6;
    return gestures->sendAppleGesturePageSwipe(values) == kYResultOK;
}

bool HVServerConnection::sendScrollGesture(const HVScrollGestureFields& scroll)
{
    bool handled = false;
    MHVAppleGestures* gestures = gesturesFor(&handled);
    if (handled || !gestures) return handled;
    std::array<uint32_t, 15> values{};
    for (int i = 0; i < 3; ++i) {
        values[size_t(i)] = uint16_t(scroll.delta[i]);
        values[size_t(3 + i)] = uint32_t(scroll.fixedDelta[i]);
        values[size_t(6 + i)] = uint32_t(scroll.pointDelta[i]);
    }
    values[9] = scroll.phase;
    values[10] = scroll.momentumPhase;
    values[11] = scroll.count;
    values[12] = scroll.flags;
    values[13] = scroll.x;
    values[14] = scroll.y;
    return gestures->sendAppleGesture11(values) == kYResultOK;
}

bool HVServerConnection::sendSmartMagnify(uint16_t x, uint16_t y)
{
    bool handled = false;
    MHVAppleGestures* gestures = gesturesFor(&handled);
    return handled || (gestures && gestures->sendAppleGestureSmartMagnify(x, y) == kYResultOK);
}
