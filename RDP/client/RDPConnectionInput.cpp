// The event queue: the user interface's pointer, wheel, key and text input becomes events queued
// under the session mutex, and the session thread sends them in order through the stack's input
// module, the mutex released around each call. Key codes and typed characters are never logged.

#include "RDP/client/RDPClipboardRequestEvent.h"
#include "RDP/client/RDPClipboardSendEvent.h"
#include "RDP/client/RDPConnection.h"
#include "RDP/client/RDPKeybEvent.h"
#include "RDP/client/RDPMouseEvent.h"
#include "RDP/client/RDPUnicodeEvent.h"
#include "RDP/core/RdpCore.h"
#include "RDP/core/RdpInput.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/portability/Keyboard.h"

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/Keymaps/HVKeymap.h"
#include "Engine/ServerList/RDPSettings.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr const char* kRDPConnectionInputTag = "RDPConnection";
constexpr uint16_t kRDPConnectionInputWheel = 0x0200;
constexpr uint16_t kRDPConnectionInputWheelNegative = 0x0100;
constexpr uint16_t kRDPConnectionInputHorizontalWheel = 0x0400;
constexpr uint16_t kRDPConnectionInputPauseKey = 19;

// Keeps a coordinate within the desktop and within 16 bits. For a width of 1920, -5 becomes 0 and
// 5000 becomes 1919; a size of 0 means unknown and allows up to 65535.
uint16_t rdpConnectionInputClamp(int64_t value, int64_t size)
{
    const int64_t last = size > 0 ? std::min<int64_t>(size - 1, 0xFFFF) : 0xFFFF;
    return uint16_t(std::clamp<int64_t>(value, 0, last));
}

// A wheel turn of n steps in the protocol's rotation: positive as it is, negative in two's
// complement beside the negative flag.
uint16_t rdpConnectionInputRotation(uint16_t base, bool negative, int64_t steps)
{
    // The count is capped before it is negated so that it fits the low byte. Three steps back on
    // the vertical wheel give 0x0200 | 0x0100 | 0xFD = 0x03FD.
    if (negative) return uint16_t(base | kRDPConnectionInputWheelNegative | (uint16_t(-std::min<int64_t>(steps, 127)) & 0xFF));
    return uint16_t(base | std::min<int64_t>(steps, 128));
}

} // namespace

// Callers hold the session mutex and test for a negative result. Reconnecting is checked first, so
// it is reported even when there is no framebuffer either.
YResult RDPConnection::inputRefusal() const
{
    if (lifecycle_.isReconnecting()) return kResultReconnecting;
    if (!framebuffer()) return kResultNotReady;
    return kYResultOK;
}

// Takes no lock itself: the senders below call it with the session mutex held, which also keeps
// the events of one call together in the queue.
void RDPConnection::queueEvent(RDPEvent* event)
{
    input_.push(event);
}

void RDPConnection::resetInput()
{
    input_.reset();
}

void RDPConnection::setInputObserver(InputObserver observer)
{
    Lock lock(sessionMutex());
    input_.setObserver(std::move(observer));
}

bool RDPConnection::supportsHorizontalScroll() const
{
    // The settings belong to the current attempt and may be missing, in which case the answer is
    // no.
    Lock lock(sessionMutex());
    const rdpClientSettings* s = attempt_.settings();
    return s && s->horizontalWheel;
}

// Unlike supportsHorizontalScroll this does not lock; its callers here already hold the session
// mutex.
bool RDPConnection::serverTakesUnicode() const
{
    const rdpClientSettings* s = attempt_.settings();
    return s && s->unicodeKeyEvents;
}

bool RDPConnection::unicodeKeyboardMode() const
{
    RDPSettings* entry = rdpSettings();
    YSmartPtr<YString> mode = entry ? entry->stringForKey(YStr("rdp.keyboardMode").get()) : nullptr;
    return mode && mode->isEqualToString(YStr("vnc.keyboardModeUnicode").get());
}

YResult RDPConnection::sendPointerEvent(int32_t buttonMask, int64_t x, int64_t y, bool)
{
    Lock lock(sessionMutex());
    if (YResult refused = inputRefusal(); refused < 0) return refused;
    // Without a renderer the size stays 0, and the clamp then limits the position only to 16 bits.
    YIntRect desktop{};
    if (MHVPRenderer* renderer = this->renderer()) desktop = renderer->desktopRect();
    const uint16_t px = rdpConnectionInputClamp(x, desktop.width);
    const uint16_t py = rdpConnectionInputClamp(y, desktop.height);
    // The clamped position is stored, so the local pointer and the one sent to the server agree.
    setPointerPosition(YIntPoint{px, py});
    input_.pushPointer(buttonMask, px, py);
    return kYResultOK;
}

YResult RDPConnection::sendScroll(int64_t x, int64_t y, float deltaX, float deltaY)
{
    Lock lock(sessionMutex());
    if (YResult refused = inputRefusal(); refused < 0) return refused;
    if (deltaY != 0) {
        // Small turns would round down to nothing, so at least one step is sent: 0.2 gives 0.4,
        // cut to 0 and raised to 1, while 1.5 gives 3.
        const int64_t steps = std::max<int64_t>(1, int64_t(std::fabs(2.0 * deltaY)));
        queueEvent(new RDPMouseEvent(rdpConnectionInputRotation(kRDPConnectionInputWheel, deltaY < 0, steps), 0, 0, false));
    }
    if (deltaX != 0) {
        const rdpClientSettings* s = attempt_.settings();
        // A vertical part of the same scroll is already queued at this point and is still sent;
        // only the horizontal part is dropped, and the call succeeds.
        if (!s || !s->horizontalWheel) {
            YLog(kRDPConnectionInputTag, this, kYLogLevelDebug, "server does not support horizontal scroll");
            return kYResultOK;
        }
        const int64_t steps = std::max<int64_t>(1, int64_t(std::fabs(double(deltaX))));
        // The sign is the reverse of the vertical case: a positive deltaX sets the negative flag.
        // The size 0x10000 makes the clamp's upper limit 0xFFFF, the full 16-bit range.
        queueEvent(new RDPMouseEvent(rdpConnectionInputRotation(kRDPConnectionInputHorizontalWheel, deltaX > 0, steps),
                                     rdpConnectionInputClamp(x, 0x10000), rdpConnectionInputClamp(y, 0x10000), false));
    }
    return kYResultOK;
}

YResult RDPConnection::sendKeyEvent(uint32_t keysym, bool down, uint16_t, uint16_t)
{
    Lock lock(sessionMutex());
    if (YResult refused = inputRefusal(); refused < 0) return refused;
    return queueKey(keysym, down);
}

YResult RDPConnection::queueKey(uint32_t keysym, bool down)
{
    uint16_t virtualKey = 0;
    // The lookup takes 16 bits. Without the range check a keysym such as 0x1000041 would be cut to
    // 0x0041 and found as a different key.
    const YResult found = keysym <= 0xFFFF ? HVKeymap::virtualKeyForKeysym(uint16_t(keysym), &virtualKey) : kYResultFail;
    if (found < 0) {
        // The keysym is what was typed: it stays out of the log like the key itself.
        YLog(kRDPConnectionInputTag, this, kYLogLevelDebug, "failed to find virtual keycode for a keysym");
        return found;
    }
    if (virtualKey == kRDPConnectionInputPauseKey) {
        // Pause is Ctrl with the second extended prefix, then Num Lock.
        queueEvent(new RDPKeybEvent(0x21D, down));
        queueEvent(new RDPKeybEvent(0x45, down));
        return kYResultOK;
    }
    const uint32_t scancode = hrdp_keyboard_get_rdp_scancode_from_virtual_key_code(virtualKey);
    YLog(kRDPConnectionInputTag, this, kYLogLevelDebug, "RDP sending key, down %d", down ? 1 : 0);
    queueEvent(new RDPKeybEvent(scancode, down));
    return kYResultOK;
}

YResult RDPConnection::sendKeyWithCharacters(uint32_t keysym, const YString* characters, bool down, bool)
{
    Lock lock(sessionMutex());
    if (YResult refused = inputRefusal(); refused < 0) return refused;
    // Text goes out as a character only if the server accepts it, the entry chose that mode and
    // the key is an ordinary one. A held modifier forces the scancode path, so that shortcuts
    // arrive as keys.
    if (serverTakesUnicode() && !hasAnyModifierPressed() && unicodeKeyboardMode() && !isSpecialKeysym(keysym) &&
        characters && characters->length() > 0) {
        queueEvent(new RDPUnicodeEvent(characters->characterAtIndex(0), down));
        return kYResultOK;
    }
    return queueKey(keysym, down);
}

YResult RDPConnection::sendString(const YString* text)
{
    Lock lock(sessionMutex());
    if (YResult refused = inputRefusal(); refused < 0) return refused;
    if (!text) return kYResultInvalidArguments;
    YLog(kRDPConnectionInputTag, this, kYLogLevelDebug, "sendString (len %d)", int(text->length()));
    if (serverTakesUnicode() && unicodeKeyboardMode()) {
        // Each character is a full press and release, queued under one lock so that no other input
        // gets between them.
        for (uint64_t i = 0; i < text->length(); ++i) {
            queueEvent(new RDPUnicodeEvent(text->characterAtIndex(i), true));
            queueEvent(new RDPUnicodeEvent(text->characterAtIndex(i), false));
        }
        return kYResultOK;
    }
    RDPSettings* entry = rdpSettings();
    YSmartPtr<YString> layout = entry ? entry->serverKeyboardLayout() : nullptr;
    YSmartPtr<YString> typed(const_cast<YString*>(text));
    // With a modifier held, the key sequences are looked up for the lower-case text: "C" is typed
    // as "c".
    if (hasAnyModifierPressed()) typed = text->lowercaseString();
    YSmartPtr<YArray> sequences = keymap() ? keymap()->keySequencesForString(typed.get(), layout.get(), keyboardKind()) : nullptr;
    if (!sequences) return kYResultFail;
    return sendKeyCombination(sequences.get());
}

// Enters and leaves with the lock held, but releases it around the observer and the send. Whatever
// is needed from the session is therefore fetched before the unlock, and callers must reread
// shared state afterwards.
YResult RDPConnection::sendInputEvent(Lock& lock, RDPEvent* event)
{
    const YSmartPtr<rdpInstance>& instance = attempt_.instance();
    rdpInputSender* input = instance && instance->context ? instance->context->core->input : nullptr;
    if (!input) return kYResultFail;
    // Copied under the lock, because setInputObserver may replace the stored one while the call
    // below runs unlocked.
    InputObserver observer = input_.observer();
    YSmartPtr<RDPEvent> hold(event);
    lock.unlock();
    bool sent = false;
    if (auto* mouse = YCastPtr<RDPMouseEvent>(event)) {
        if (observer) observer(mouse->extended ? "extended pointer" : "pointer", mouse->flags, mouse->x, mouse->y);
        sent = mouse->extended ? input_pointer_extended_event(input, mouse->flags, mouse->x, mouse->y)
                               : input_pointer_event(input, mouse->flags, mouse->x, mouse->y);
    } else if (auto* key = YCastPtr<RDPKeybEvent>(event)) {
        uint16_t flags = key->down ? kKbdFlagsDown : kKbdFlagsRelease;
        // The scancode packs the prefix above the low byte: 0x100 and 0x200 become flags, and only
        // the low eight bits are sent as the key.
        if (key->scancode & 0x100) flags |= kKbdFlagsExtended;
        if (key->scancode & 0x200) flags |= kKbdFlagsExtended1;
        if (observer) observer("key", flags, uint16_t(key->scancode & 0xFF), 0);
        sent = input_key_event(input, flags, uint16_t(key->scancode & 0xFF));
    } else if (auto* unicode = YCastPtr<RDPUnicodeEvent>(event)) {
        const uint16_t flags = unicode->down ? 0 : kKbdFlagsRelease;
        if (observer) observer("unicode", flags, unicode->unit, 0);
        sent = input_key_by_unicode(input, flags, unicode->unit);
    }
    // An event of none of the three kinds arrives here with sent still false and so counts as a
    // failure.
    lock.lock();
    return sent ? kYResultOK : kYResultFail;
}

YResult RDPConnection::processEvents(Lock& lock)
{
    // Both conditions are read again on each round, since the mutex is released while an event is
    // sent: input may have been added or the session cancelled meanwhile. A cancel leaves the
    // remaining events queued and still returns OK.
    while (!input_.isEmpty() && !lifecycle_.isCancelled()) {
        // The event leaves the queue before it is sent, so one that fails is not tried again.
        YSmartPtr<RDPEvent> event = input_.takeNext();
        YResult result = kYResultOK;
        if (auto* send = YCastPtr<RDPClipboardSendEvent>(event.get())) result = processClipboardSend(lock, send->clipboard.get());
        else if (auto* request = YCastPtr<RDPClipboardRequestEvent>(event.get()))
            result = processClipboardRequest(lock, request->clipboard.get());
        else result = sendInputEvent(lock, event.get());
        // One refused event stops the loop, and the failure goes back to the session thread, with
        // later events left unsent.
        if (result < 0) {
            YLog(kRDPConnectionInputTag, this, kYLogLevelDebug, "queued event refused: the session ends");
            return kYResultFail;
        }
    }
    return kYResultOK;
}
