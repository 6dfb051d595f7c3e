// The HVP session's keyboard and pointer input, sent on the input channel once the first frame
// was shown. Keys go as X keysyms, or, in the Unicode keyboard mode and without modifiers, as the
// characters they type. Typed keys, characters and text are never logged. The input channel
// starts with the other channels and counts toward their readiness.

#include "Engine/HVP/Client/HVPClient.h"
#include "Engine/HVP/Client/HVPInputClient.h"
#include "Engine/HVP/Client/VideoClient/HVPVideoClient.h"
#include "Engine/HVP/HVPRecording.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVP.h"
#include "Engine/HVP/Session/HVRemoteDisplay.h"
#include "Engine/Keymaps/HVKeymap.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YTime.h"

#include <algorithm>
#include <mutex>
#include <string>

namespace {

constexpr const char* kHVPInputTag = "HVRemoteConnHVP";

// Limits a coordinate to the pixels from origin to origin + length - 1: with origin 0 and length
// 96, 100 becomes 95 and -3 becomes 0. An empty range leaves the value as it is, since std::clamp
// needs a lower bound that is not above the upper one.
int64_t HVPInputClamp(int64_t value, int64_t origin, int64_t length)
{
    return length > 0 ? std::clamp(value, origin, origin + length - 1) : value;
}

} // namespace

bool HVRemoteConnectionHVP::acceptsInput() const
{
    // Relies on the numeric order of the states: kHVPStateValidate and each later one accept
    // input. The client is null before startInput and after a stop or failure, so callers that
    // passed this check under the mutex may use it without testing it again.
    return input_.client() && state_ >= kHVPStateValidate;
}

bool HVRemoteConnectionHVP::isUnicodeKeyboardMode() const
{
    // Without settings, or with a value that is no string, keys go as keysyms.
    if (!settings()) return false;
    YSmartPtr<YString> mode = YCast<YString>(settings()->valueForKey(YStr("hvp.keyboardMode").get()).get());
    return mode && YUTF8OrEmpty(mode.get()) == std::string("hvp.keyboardModeUnicode");
}

YResult HVRemoteConnectionHVP::sendKeyEvent(uint32_t keysym, bool down, uint16_t, uint16_t)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // Input that comes too early or without a channel is dropped and still reported as OK, so the
    // caller sees no error.
    if (!acceptsInput()) return kYResultOK;
    YLog(kHVPInputTag, this, kYLogLevelDebug, "sending key event <REDACTED> is down %d", down ? 1 : 0);
    // Goes out as a keysym in either keyboard mode. It does not pass through noteKey, so a
    // key-down sent here does not count as pressed for sendKeyWithCharacters.
    return input_.client()->sendKeyboard(int32_t(keysym), down, YCurrentTimeSinceReferenceDate());
}

// The fourth flag marks a dead key: in the Unicode mode the character it makes comes with the
// next key.
YResult HVRemoteConnectionHVP::sendKeyWithCharacters(uint32_t keysym, const YString* characters, bool down, bool deadKey)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (!acceptsInput()) return kYResultOK;
    // A held modifier turns the Unicode path off, so that a combination reaches the agent as keys
    // and not as typed text.
    const bool unicode = isUnicodeKeyboardMode() && !hasAnyModifierPressed();
    if (unicode && deadKey) {
        YLog(kHVPInputTag, this, kYLogLevelDebug, "Skipping dead key %s", "<REDACTED>");
        return kYResultOK;
    }
    // Noted before the paths part, so a key typed as a character counts as pressed too. If a
    // modifier goes down before that key is released, its key-up takes the keysym path and is
    // sent.
    const bool wasPressed = input_.noteKey(keysym, down);
    if (unicode && characters && characters->length() > 0 && !isSpecialKeysym(keysym)) {
        // The key-down already sent the whole character, so the key-up has nothing to add. A
        // repeated key-down types the character again.
        if (!down) return kYResultOK;
        YLog(kHVPInputTag, this, kYLogLevelDebug, "sendXKeysym %s, uchar '%s' AS UNICODE", "<REDACTED>", "<REDACTED>");
        return input_.client()->sendUnicode(const_cast<YString*>(characters), YCurrentTimeSinceReferenceDate());
    }
    return sendKeysym(keysym, down, wasPressed);
}

// Expects the mutex held and acceptsInput checked, as it uses the client directly. wasPressed
// matters only for a key-up; a repeated key-down is sent each time.
YResult HVRemoteConnectionHVP::sendKeysym(uint32_t keysym, bool down, bool wasPressed)
{
    if (down) {
        YLog(kHVPInputTag, this, kYLogLevelDebug, "sendXKeysym %s down, uchar %s AS KEYSYM", "<REDACTED>", "<REDACTED>");
    } else if (!wasPressed) {
        YLog(kHVPInputTag, this, kYLogLevelInfo, "sendXKeysym %s - IGNORING, NOT PRESSED", "<REDACTED>");
        return kYResultOK;
    } else {
        YLog(kHVPInputTag, this, kYLogLevelDebug, "sendXKeysym %s up, uchar %s AS KEYSYM", "<REDACTED>", "<REDACTED>");
    }
    return input_.client()->sendKeyboard(int32_t(keysym), down, YCurrentTimeSinceReferenceDate());
}

YResult HVRemoteConnectionHVP::sendString(const YString* text)
{
    // With asKeys false the text always goes as Unicode, whatever modifiers are held.
    return sendString(text, nullptr, false);
}

YResult HVRemoteConnectionHVP::sendString(const YString* text, const YString* layout, bool asKeys)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (!acceptsInput()) return kYResultOK;
    YSmartPtr<YString> system = link_.client() ? link_.client()->serverSystemName() : nullptr;
    const bool macOS = system && YUTF8OrEmpty(system.get()) == std::string("macOS");
    // Text becomes key presses only when the agent reports macOS, the caller asks for keys and a
    // modifier is held; otherwise it is sent as text below.
    if (macOS && asKeys && text && hasAnyModifierPressed()) {
        // The keymap sees lower case only, so "C" and "c" give the same combination.
        YSmartPtr<YString> lowered = text->lowercaseString();
        // keyboardKind locks the session mutex again while this method holds it, so that mutex has
        // to be recursive.
        YSmartPtr<YArray> keys = keymap() ? keymap()->keySequencesForString(lowered.get(), layout, keyboardKind()) : nullptr;
        return sendKeyCombination(keys.get());
    }
    YLog(kHVPInputTag, this, kYLogLevelDebug, "sending unicode: [length %lld].", text ? (long long)text->length() : -1LL);
    return input_.client()->sendUnicode(const_cast<YString*>(text), YCurrentTimeSinceReferenceDate());
}

// A shortcut the agent lists under exactly this name is sent by name for the agent to carry out;
// any other goes to the base class.
YResult HVRemoteConnectionHVP::sendShortcut(const YString* name, const YString* layout)
{
    if (input_.client() && state_ >= kHVPStateValidate && name) {
        YSmartPtr<YArray> listed = input_.client()->serverShortcuts();
        for (uint64_t i = 0; listed && i < listed->count(); ++i) {
            YString* entry = YCast<YString>(listed->objectAtIndex(i)).get();
            if (entry && entry->isEqualToString(name)) return input_.client()->sendShortcut(const_cast<YString*>(name));
        }
    }
    return HVRemoteConnection::sendShortcut(name, layout);
}

YResult HVRemoteConnectionHVP::sendPointerEvent(int32_t buttonMask, int64_t x, int64_t y, bool flag)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (!acceptsInput()) return kYResultOK;
    // Without a renderer the rectangle is empty and the clamps below change nothing.
    const YIntRect rect = renderer() ? renderer()->desktopRect() : YIntRect{};
    x = HVPInputClamp(x, rect.x, rect.width);
    y = HVPInputClamp(y, rect.y, rect.height);
    // Read before the new position is stored, or the movement sent would always be zero. A move
    // from (10, 20) to (15, 18) sends 5 and -2. As the clamped position is used, pushing on past
    // an edge sends no further movement on that axis.
    const YIntPoint previous = pointerPosition();
    setPointerPosition(YIntPoint{x, y});
    recordPointer(x, y);
    return input_.client()->sendMouse(buttonMask, flag, YCurrentTimeSinceReferenceDate(), double(x), double(y),
                                   double(x - previous.x), double(y - previous.y));
}

YResult HVRemoteConnectionHVP::sendScroll(int64_t x, int64_t y, float deltaX, float deltaY)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (!acceptsInput()) return kYResultOK;
    // The position is stored as given, without clamping, and the next pointer event measures its
    // movement from it.
    setPointerPosition(YIntPoint{x, y});
    recordPointer(x, y);
    return input_.client()->sendWheel(YCurrentTimeSinceReferenceDate(), double(x), double(y), deltaX, deltaY);
}

int32_t HVRemoteConnectionHVP::keyboardKind() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    YSmartPtr<YString> system = settings() ? settings()->hostOS() : nullptr;
    // Compares the host system kept in the settings, spelled "macosx", and not the name the agent
    // reports, which sendString compares with "macOS". An unknown system gives 1.
    return system && YUTF8OrEmpty(system.get()) == std::string("macosx") ? 0 : 1;
}

YSmartPtr<HVPInputClient> HVRemoteConnectionHVP::inputClient() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // A counted reference keeps the client alive for the caller after the mutex is released, even
    // if the channel is stopped meanwhile.
    return input_.clientReference();
}

void HVRemoteConnectionHVP::onInputStarted(HVPInputClient*)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // An answer that arrives after cancelling must not move the session on.
    if (lifecycle_.isCancelled()) return;
    input_.didStart();
    checkChannelsReady();
}

void HVRemoteConnectionHVP::onInputFailed(HVPClientModule* module, int32_t, YString*)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // A late failure of a client that was already stopped or replaced is ignored, so it cannot
    // stop the current one.
    if (lifecycle_.isCancelled() || !input_.isClient(module)) return;
    YLog(kHVPInputTag, this, kYLogLevelWarn, "input failed, continuing");
    // Marks the channel as answered, so it has to come before the check, which would otherwise
    // still find input not ready.
    input_.didFail();
    checkChannelsReady();
}

void HVRemoteConnectionHVP::startInput()
{
    YLog(kHVPInputTag, this, kYLogLevelDebug, "Starting input");
    // The client is kept in input_ and its callbacks are bound before start, so that an early
    // answer finds both in place.
    HVPInputClient* input = input_.makeClient();
    input->startedCallback.add(this, &HVRemoteConnectionHVP::onInputStarted);
    input->errorCallback.add(this, &HVRemoteConnectionHVP::onInputFailed);
    input->start(link_.source(), link_.destination());
}

void HVRemoteConnectionHVP::stopInputChannel()
{
    if (!input_.client()) return;
    YLog(kHVPInputTag, this, kYLogLevelDebug, "stopping input client");
    input_.stop();
}

void HVRemoteConnectionHVP::resetInput()
{
    input_.reset();
}

bool HVRemoteConnectionHVP::isInputChannelReady() const
{
    // Also true after a failure, so it does not mean that a client exists.
    return input_.isReady();
}

// The agent's pointer and keys go to the display shown as the main one.
void HVRemoteConnectionHVP::pointInputAt(int32_t displayID)
{
    // Does nothing without an input client, as after a failed channel.
    if (HVPInputClient* input = input_.client()) input->sendSetDisplay(displayID);
}
