#include "Client/Desktop/Sources/Shell/HVApplicationEvents.h"

#include "Client/Desktop/Sources/Shell/HVConnection.h"
#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/Viewer/HVMultiWindowMouseTarget.h"
#include "Engine/Keymaps/HVKeymap.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>

namespace {

const char* const kHVApplicationEventsTag = "App";

struct HVApplicationEventsPair {
    const char* leftName;
    const char* rightName;
    uint16_t leftCode;
    uint16_t rightCode;
    uint32_t flag;
    int left;
    int right;
    const char* conflict;
};

// In the order the pairs are handled: Option, Shift, Command, Control.
constexpr HVApplicationEventsPair kHVApplicationEventsPairs[] = {
    {"modifier_alt", "modifier_alt_right", 0x3A, 0x3D, kHVEventModifierOption, HVApplicationEvents::kAltLeft,
     HVApplicationEvents::kAltRight, "alt state conflict: %d %d %d, releasing."},
    {"modifier_shift", "modifier_shift_right", 0x38, 0x3C, kHVEventModifierShift, HVApplicationEvents::kShiftLeft,
     HVApplicationEvents::kShiftRight, "shift state conflict: %d %d %d, releasing."},
    {"modifier_cmd", "modifier_cmd_right", 0x37, 0x36, kHVEventModifierCommand, HVApplicationEvents::kCmdLeft,
     HVApplicationEvents::kCmdRight, "cmd state conflict: %d %d %d, releasing."},
    {"modifier_ctrl", "modifier_ctrl_right", 0x3B, 0x3E, kHVEventModifierControl, HVApplicationEvents::kCtrlLeft,
     HVApplicationEvents::kCtrlRight, "ctrl state conflict: %d %d %d, releasing."},
};

constexpr uint16_t kHVApplicationEventsDirectKeys[] = {0xFF09, 0xFF0B, 0xFF13, 0xFF14, 0xFF55, 0xFF56, 0xFF57,
                                                       0xFF58, 0xFF61, 0xFF63, 0xFF6A, 0xFF7F, 0xFF8D, 0xFFFF};

constexpr int32_t kHVApplicationEventsHomeKeyCode = 0x73;

} // namespace

HVApplicationEvents* HVApplicationEvents::shared()
{
    // Lives as long as the program, as the application object does.
    static HVApplicationEvents* events = new HVApplicationEvents;
    return events;
}

void HVApplicationEvents::install()
{
    HVApplication::shared()->setEventHook([this](const HVEvent& event, HVUIWindow* window) {
        return sendEvent(event, window);
    });
}

void HVApplicationEvents::setDispatcher(HVDispatcher* dispatcher) { dispatcher_ = dispatcher; }

HVDispatcher* HVApplicationEvents::dispatcher() const
{
    if (dispatcher_) return dispatcher_;
    // The shared dispatcher lives until shut-down; the factory keeps it.
    YSmartPtr<HVDispatcher> shared = HVDispatcher::instance();
    return shared.get();
}

void HVApplicationEvents::reset()
{
    modifiersState_ = {};
    oldFlags_ = 0;
    keysPressedWithCtrlPressed_.clear();
    trackingMWNumber_ = -1;
    setKeyboardLockActive(false);
    dispatcher_ = nullptr;
}

bool HVApplicationEvents::sendEvent(const HVEvent& event, HVUIWindow* window)
{
    checkCapsLockState();
    handleMWMouse(event, window);
    if (event.type >= 1 && event.type <= 11) validateModifiersState(event.modifierFlags);
    if (event.type == kHVEventKeyDown || event.type == kHVEventKeyUp) return routeKey(event);
    if (event.type == kHVEventFlagsChanged && event.keyCode >= 0)
        processFlagsChangedEvent(uint16_t(event.keyCode), event.modifierFlags);
    return false;
}

bool HVApplicationEvents::isDirectKey(uint16_t keysym)
{
    if (keysym >= 0xFFBE && keysym <= 0xFFD5) return true; // F1 to F24
    return std::find(std::begin(kHVApplicationEventsDirectKeys), std::end(kHVApplicationEventsDirectKeys), keysym) !=
           std::end(kHVApplicationEventsDirectKeys);
}

bool HVApplicationEvents::routeKey(const HVEvent& event)
{
    HVDispatcher* router = dispatcher();
    const bool down = event.type == kHVEventKeyDown;
    HVConnection* focused = router ? router->focusedConnection() : nullptr;
    const bool hasViewer = focused && focused->viewer();
    YSmartPtr<YString> characters = event.characters;
    if (characters && (event.modifierFlags & kHVEventModifierCapsLock)) characters = characters->uppercaseString();

    const auto& m = modifiersState_;
    const bool shift = m[kShiftLeft] || m[kShiftRight], alt = m[kAltLeft] || m[kAltRight];
    const bool ctrl = m[kCtrlLeft] || m[kCtrlRight], cmd = m[kCmdLeft] || m[kCmdRight];
    bool remoteCmd = false;
    if (cmd && router)
        remoteCmd = (m[kCmdLeft] && !router->isModifierSuppressed(YStr("modifier_cmd").get())) ||
                    (m[kCmdRight] && !router->isModifierSuppressed(YStr("modifier_cmd_right").get()));

    uint16_t keysym = 0;
    // A key the table gives keysym 0 has nothing to send either.
    if (event.keyCode < 0 || event.keyCode > 0xFFFF || HVKeymap::keysymForMacKeyCode(uint16_t(event.keyCode), &keysym) < 0 ||
        keysym == 0) {
        YLog(kHVApplicationEventsTag, nullptr, kYLogLevelWarn, "cannot convert keyCode %04x to xKeysym.",
             unsigned(event.keyCode & 0xFFFF));
        return true;
    }
    YLog(kHVApplicationEventsTag, nullptr, kYLogLevelDebug, "%s: keyCode <REDACTED> -> xKeysym <REDACTED>.", down ? "down" : "up");
    if (!router) return false;
    if (router->isFocusedMultiWindow()) {
        if (cmd) return false;
        router->sendXKeysym(keysym, characters, false, down);
        return true;
    }
    if (!hasViewer) return false;
    if (down && (shift || alt || cmd || ctrl)) {
        YLog(kHVApplicationEventsTag, nullptr, kYLogLevelDebug, "modified key event, check if mapped.");
        if (router->handleMappedKey(keysym)) return true;
    }
    if (router->isFocusedInputLocked()) {
        YLog(kHVApplicationEventsTag, nullptr, kYLogLevelDebug, "raw keyboard mode, %s, send keysym.",
             keyboardLockActive_ ? "locked" : "unlocked");
        router->sendXKeysym(keysym, nullptr, false, down);
        return true;
    }
    auto found = std::find(keysPressedWithCtrlPressed_.begin(), keysPressedWithCtrlPressed_.end(), keysym);
    const bool pressedWithCtrl = found != keysPressedWithCtrlPressed_.end();
    if (!down && pressedWithCtrl) keysPressedWithCtrlPressed_.erase(found);
    // The Home key comes from the key table as Begin; like the arrows it is an editing key and
    // goes to the viewer.
    if (isDirectKey(keysym) && event.keyCode != kHVApplicationEventsHomeKeyCode) {
        YLog(kHVApplicationEventsTag, nullptr, kYLogLevelDebug, "direct key, send keysym.");
        router->sendXKeysym(keysym, nullptr, false, down);
        return true;
    }
    if (ctrl && !cmd) {
        YLog(kHVApplicationEventsTag, nullptr, kYLogLevelDebug, "ctrl pressed, send keysym.");
        router->sendXKeysym(keysym, nullptr, false, down);
        // Each keysym once: its release removes it, however often it repeated.
        if (down && !pressedWithCtrl) keysPressedWithCtrlPressed_.push_back(keysym);
        return true;
    }
    if (remoteCmd) {
        YLog(kHVApplicationEventsTag, nullptr, kYLogLevelDebug, "remote modifier pressed, send keysym.");
        router->sendXKeysym(keysym, nullptr, false, down);
        return true;
    }
    if (!down && pressedWithCtrl) {
        YLog(kHVApplicationEventsTag, nullptr, kYLogLevelDebug, "button, previously pressed with ctrl released, send keysym.");
        router->sendXKeysym(keysym, nullptr, false, false);
        return true;
    }
    YLog(kHVApplicationEventsTag, nullptr, kYLogLevelDebug, "normal key, pass to viewer.");
    return false;
}

void HVApplicationEvents::processFlagsChangedEvent(uint16_t keyCode, uint32_t modifierFlags)
{
    YLog(kHVApplicationEventsTag, nullptr, kYLogLevelDebug, "flagsChanged keyCode 0x%04x, modifiers 0x%x.", unsigned(keyCode),
         unsigned(modifierFlags));
    if (keyCode == 0x39 || keyCode == 0x3F) return;
    if (keyCode == 0) {
        YLog(kHVApplicationEventsTag, nullptr, kYLogLevelDebug, "after-cmd-tab case.");
        return;
    }
    for (const HVApplicationEventsPair& pair : kHVApplicationEventsPairs) {
        if (keyCode != pair.leftCode && keyCode != pair.rightCode) continue;
        const bool left = modifiersState_[size_t(pair.left)], right = modifiersState_[size_t(pair.right)];
        const bool flag = modifierFlags & pair.flag, eventIsLeft = keyCode == pair.leftCode;
        bool newLeft = false, newRight = false;
        if (!left && !right) {
            (eventIsLeft ? newLeft : newRight) = flag;
        } else if (flag) {
            // The flag still set: another key of the pair is held.
            newLeft = eventIsLeft ? !left : true;
            newRight = eventIsLeft ? true : !right;
        }
        if (newLeft != left) {
            modifiersState_[size_t(pair.left)] = newLeft;
            modifierStateChanged(YStr(pair.leftName).get(), newLeft);
        }
        if (newRight != right) {
            modifiersState_[size_t(pair.right)] = newRight;
            modifierStateChanged(YStr(pair.rightName).get(), newRight);
        }
        return;
    }
    YLog(kHVApplicationEventsTag, nullptr, kYLogLevelInfo, "unknown modifier, VK 0x%x.", unsigned(keyCode));
}

void HVApplicationEvents::validateModifiersState(uint64_t modifierFlags)
{
    for (const HVApplicationEventsPair& pair : kHVApplicationEventsPairs) {
        const bool left = modifiersState_[size_t(pair.left)], right = modifiersState_[size_t(pair.right)];
        const bool flag = modifierFlags & pair.flag;
        if ((left || right) == flag) continue;
        YLog(kHVApplicationEventsTag, nullptr, kYLogLevelDebug, pair.conflict, int(flag), int(left), int(right));
        modifiersState_[size_t(pair.left)] = false;
        modifiersState_[size_t(pair.right)] = false;
        if (HVDispatcher* router = dispatcher()) {
            router->modifierStateChanged(YStr(pair.leftName).get(), false);
            router->modifierStateChanged(YStr(pair.rightName).get(), false);
        }
    }
}

void HVApplicationEvents::modifierStateChanged(const YString* name, bool state)
{
    HVDispatcher* router = dispatcher();
    if (!router) return;
    if (!keyboardLockActive_ && router->isModifierSuppressed(name)) {
        YLog(kHVApplicationEventsTag, nullptr, kYLogLevelDebug, "suppressing local modifier.");
        return;
    }
    router->modifierStateChanged(name, state);
}

void HVApplicationEvents::checkCapsLockState()
{
    HVUIBackend* backend = HVUIBackend::shared();
    const uint64_t flags = backend ? backend->currentModifierFlags() : 0;
    if ((flags & kHVEventModifierCapsLock) == (oldFlags_ & kHVEventModifierCapsLock)) return;
    oldFlags_ = flags;
    const bool on = flags & kHVEventModifierCapsLock;
    YLog(kHVApplicationEventsTag, nullptr, kYLogLevelDebug, "caps lock state changed to: %d", int(on));
    if (HVDispatcher* router = dispatcher()) router->capsLockStateChanged(false, on, false);
}

namespace {

bool isMouseButtonEvent(int32_t type)
{
    switch (type) {
    case kHVEventLeftMouseDown:
    case kHVEventLeftMouseUp:
    case kHVEventRightMouseDown:
    case kHVEventRightMouseUp:
    case kHVEventLeftMouseDragged:
    case kHVEventRightMouseDragged:
    case kHVEventOtherMouseDown:
    case kHVEventOtherMouseUp:
    case kHVEventOtherMouseDragged:
        return true;
    default:
        return false;
    }
}

HVMultiWindowMouseTarget* mouseTargetOf(HVUIWindow* window)
{
    return window ? dynamic_cast<HVMultiWindowMouseTarget*>(window->delegate()) : nullptr;
}

} // namespace

void HVApplicationEvents::handleMWMouse(const HVEvent& event, HVUIWindow* window)
{
    if (!isMouseButtonEvent(event.type)) return;
    HVUIWindow* target = nullptr;
    if (trackingMWNumber_ > 0)
        for (HVUIWindow* shown : HVApplication::shared()->windows())
            if (shown->windowNumber() == trackingMWNumber_ && mouseTargetOf(shown) &&
                mouseTargetOf(shown)->clickedOverWindow())
                target = shown;
    // Otherwise the window under the pointer, the one the toolkit hands the event to.
    if (!target) target = window;
    HVMultiWindowMouseTarget* handler = mouseTargetOf(target);
    trackingMWNumber_ = handler ? handler->handleMouseEvent(event.type) : -1;
}

void HVApplicationEvents::setKeyboardLockActive(bool active)
{
    if (active == keyboardLockActive_) return;
    keyboardLockActive_ = active;
    YLog(kHVApplicationEventsTag, nullptr, kYLogLevelDebug, active ? "kbdLock activated." : "kbdLock deactivated.");
    if (lockedWindow_) lockedWindow_->setKeyboardGrabbed(false);
    lockedWindow_ = active ? HVApplication::shared()->keyWindow() : nullptr;
    if (lockedWindow_) lockedWindow_->setKeyboardGrabbed(true);
}
