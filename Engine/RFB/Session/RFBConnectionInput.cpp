// The session's input: keys, the pointer, the wheel, typed text, Caps Lock and the Apple trackpad
// gestures. Each call runs on the caller's thread under the session mutex and writes its message
// at once through the client-message writer; nothing waits for the session thread. With Apple
// authentication (security types 30 to 32) keys, and for 30 and 32 pointer events too, go out as
// encrypted events under the event key agreed during authentication.

#include "Engine/RFB/Client/RFBClient.h"
#include "Engine/RFB/Session/RFBConnection.h"
#include "Engine/Keymaps/HVKeymap.h"
#include "Engine/ServerList/RFBSettings.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YTime.h"
#include "ZoduDideruz/Crypto/YAESCryptorECB.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr const char* kRFBConnectionInputTag = "RFBConnection";
constexpr uint32_t kKeysymInsert = 0xFF63, kKeysymHelp = 0xFF6A;
constexpr uint32_t kKeysymHome = 0xFF50, kKeysymBegin = 0xFF58;
constexpr uint16_t kAppleKeyboardType = 44;
// The wheel travels as two extra buttons in the pointer mask: bit 3 is a notch up, bit 4 a notch
// down.
constexpr uint8_t kWheelUp = 0x08, kWheelDown = 0x10;
constexpr int32_t kCommandGesture = 23;

// Uses the monotonic clock, so a change of the system time cannot distort the intervals between
// events. 2500000 microseconds give 2.5.
double nowSeconds()
{
    return static_cast<double>(YMonotonicMicroseconds()) / 1e6;
}

bool isEncryptedType(int32_t type)
{
    return type == 30 || type == 31 || type == 32;
}

// The limit is exclusive: with 1920, a value of 2000 becomes 1919 and -3 becomes 0. A limit of
// zero or less means the size is unknown and opens the whole 16-bit range; it also keeps the upper
// bound from falling below 0, which std::clamp does not allow.
uint16_t clampTo(int64_t value, int64_t limit)
{
    if (limit <= 0) limit = 0x10000;
    return static_cast<uint16_t>(std::clamp<int64_t>(value, 0, std::min<int64_t>(limit - 1, 0xFFFF)));
}

// Fits a gesture's coordinate into its 16-bit field only, so 65536 becomes 65535. Unlike pointer
// positions, it is not held inside the desktop.
uint16_t wireCoordinate(int64_t value)
{
    return clampTo(value, 0x10000);
}

// Swaps the middle (bit 1) and right (bit 2) buttons for an Apple server.
uint8_t appleButtons(uint8_t mask)
{
    // Left plus middle, 0x03, becomes left plus right in this order, 0x05. The other bits, the
    // wheel's among them, pass through unchanged.
    return static_cast<uint8_t>((mask & ~0x06) | ((mask & 0x02) << 1) | ((mask & 0x04) >> 1));
}
} // namespace

// A macro so that __FILE__ and __LINE__ name the place that failed. It uses `this`, so it works
// only in member functions, and it evaluates its argument twice, so pass a plain variable.
#define LOG_FAIL(result)                                                                                     \
    YLog(kRFBConnectionInputTag, this, kYLogLevelInfo, "Fail %s:%d with %d (%s)", __FILE__, __LINE__, int(result),             \
         YResultMessage(result))

// The gate for input, called with the session mutex held. A paused session still accepts input. OK
// also promises a writer, which is why callers use writer() without a check; that holds only while
// they keep the mutex.
YResult RFBConnection::inputAllowed() const
{
    if (lifecycle_.isReconnecting()) return kResultReconnecting;
    const int32_t state = stateLocked();
    if (state != kStateRunning && state != kStatePauseRequested && state != kStatePaused)
        return kYResultNotReady;
    return writer() ? kYResultOK : kYResultNotReady;
}

// A server of unknown type matches no name, so callers fall through to their general handling.
bool RFBConnection::isServerTypeOneOf(std::initializer_list<const char*> types) const
{
    RFBSettings* entry = rfbSettings();
    YSmartPtr<YString> type = entry ? entry->serverType() : nullptr;
    if (!type) return false;
    for (const char* name : types)
        if (type->compareCString(name, kYStringEncodingUTF8) == 0) return true;
    return false;
}

void RFBConnection::resetInputState()
{
    // The wheel's remainder and the buttons belong to the old connection; the time of the last
    // input event starts again.
    inputState_.resetForConnect(nowSeconds());
}

bool RFBConnection::isShiftHeld() const
{
    return inputState_.isShiftHeld();
}

uint32_t RFBConnection::takeInputTimeDelta()
{
    return inputState_.takeTimeDelta(nowSeconds());
}

// Expects the caller to hold the mutex and to have passed inputAllowed, since it uses writer()
// unchecked. sendKeyEvent does both.
YResult RFBConnection::sendEncryptedKey(uint32_t keysym, bool down, uint16_t keyboardType,
                                        uint16_t macKeyCode)
{
    YSmartPtr<YAESCryptorECB> cryptor = reader() ? reader()->eventCryptor() : nullptr;
    // A stored Apple type on a connection that did not agree an event key: nothing can go out.
    if (!cryptor) return kYResultNotReady;
    // Taken after the cryptor check, so an event that cannot go out does not use up the interval
    // since the last one.
    const uint32_t delta = takeInputTimeDelta();
    // A keyboard type of 0 means the caller has no Mac key code, so one is looked up from the
    // keysym. If that fails the event still goes out, with type 0 and the code as passed in.
    if (keyboardType == 0) {
        uint16_t code = 0;
        if (HVKeymap::macKeyCodeForKeysym(static_cast<uint16_t>(keysym), &code) == 0) {
            keyboardType = kAppleKeyboardType;
            macKeyCode = code;
        } else {
            // The keysym is what was typed: it stays out of the log like the key itself.
            YLog(kRFBConnectionInputTag, this, kYLogLevelDebug, "failed to convert xk <REDACTED> to mac virtual key code");
        }
    }
    YLog(kRFBConnectionInputTag, this, kYLogLevelDebug,
         "Sending encrypted key <REDACTED>, down %d, td %d, kbd %d, keyCode <REDACTED>.", down ? 1 : 0,
         int(delta), int(keyboardType));
    return writer()->sendAppleEncryptedKeyEventMessage(cryptor.get(), down, keysym, keyboardType, macKeyCode,
                                                       delta);
}

// The way out for single keys, plain or encrypted. Other methods here call it while already
// holding the session mutex, so the code relies on that mutex letting the same thread lock it
// again.
YResult RFBConnection::sendKeyEvent(uint32_t keysym, bool down, uint16_t appleKeyboardType,
                                    uint16_t macKeyCode)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (YResult allowed = inputAllowed(); allowed < 0) return allowed;
    RFBSettings* entry = rfbSettings();
    YResult result = kYResultOK;
    if (entry && entry->hasSecurityType() && isEncryptedType(entry->securityType())) {
        result = sendEncryptedKey(keysym, down, appleKeyboardType, macKeyCode);
    } else {
        YLog(kRFBConnectionInputTag, this, kYLogLevelDebug, "Sending plain key <REDACTED>, down %d.", down ? 1 : 0);
        result = writer()->sendKeyEventMessage(keysym, down);
    }
    // The key is noted only after it was written. The Shift state that typeKeysyms later reads
    // therefore matches what was sent, not what was merely tried.
    if (result < 0) return result;
    inputState_.noteKey(keysym, down);
    return result;
}

YResult RFBConnection::sendPointerEvent(int32_t buttonMask, int64_t x, int64_t y, bool)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (YResult allowed = inputAllowed(); allowed < 0) return allowed;
    reconnects_.clearJustFinished();
    // Without a renderer the rectangle stays empty, and clampTo then limits the position to 16
    // bits only.
    YIntRect desktop{};
    if (MHVPRenderer* renderer = this->renderer()) desktop = renderer->desktopRect();
    const uint16_t px = clampTo(x, desktop.width), py = clampTo(y, desktop.height);
    setPointerPosition(YIntPoint{px, py});
    // The buttons are stored as the caller gave them, and the Apple swap is made on the outgoing
    // copy. sendScroll feeds the stored mask back through this method; storing it swapped would
    // swap it twice.
    inputState_.setButtons(static_cast<uint8_t>(buttonMask));
    RFBSettings* entry = rfbSettings();
    const uint8_t buttons = inputState_.buttons();
    const uint8_t mask = entry && entry->isAppleServer() ? appleButtons(buttons) : buttons;
    // -1 stands for settings without a security type and matches no encrypted one, so the event
    // goes out plain.
    const int32_t type = entry && entry->hasSecurityType() ? entry->securityType() : -1;
    YResult result = kYResultOK;
    if (type == 30 || type == 32) {
        YSmartPtr<YAESCryptorECB> cryptor = reader() ? reader()->eventCryptor() : nullptr;
        result = cryptor ? writer()->sendAppleEncryptedPointerEventMessage(cryptor.get(), mask, px, py,
                                                                           takeInputTimeDelta())
                         : kYResultNotReady;
    } else {
        result = writer()->sendPointerEventMessage(mask, px, py);
    }
    if (result < 0) LOG_FAIL(result);
    return result;
}

// Turns wheel movement into button presses, each click being one press and one release at the same
// position.
YResult RFBConnection::sendScroll(int64_t x, int64_t y, float, float deltaY)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (YResult allowed = inputAllowed(); allowed < 0) return allowed;
    // Movement too small for a whole click stays in inputState_ as the remainder and counts
    // towards a later call, so slow scrolling is not lost. Until a click is due, nothing is sent.
    const int64_t clicks = inputState_.takeWheelClicks(deltaY);
    if (clicks == 0) return kYResultOK;
    const uint8_t bit = clicks > 0 ? kWheelUp : kWheelDown;
    // Read once before the loop, because each sendPointerEvent overwrites the stored buttons. Held
    // buttons stay in the mask: scrolling up one click during a left drag sends 0x09, then 0x01.
    const uint8_t mask = inputState_.buttons();
    for (int64_t i = 0; i < std::llabs(clicks); ++i) {
        YResult result = sendPointerEvent(mask | bit, x, y, false);
        if (result >= 0) result = sendPointerEvent(mask & ~bit, x, y, false);
        if (result < 0) {
            LOG_FAIL(result);
            return result;
        }
    }
    return kYResultOK;
}

float RFBConnection::wheelAccumulator() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return inputState_.wheelRemainder();
}

// Passes 0 for the keyboard type, so an encrypted session looks up the Mac key code itself. If the
// press fails, no release is sent.
YResult RFBConnection::sendKeyDownUp(uint32_t keysym)
{
    YResult result = sendKeyEvent(keysym, true, 0, 0);
    if (result >= 0) result = sendKeyEvent(keysym, false, 0, 0);
    return result;
}

// Types one character at a time and adds to *sent for each one whose press and release both went
// out. The caller must set the counter to 0 first; characters that cannot be typed are skipped and
// not counted.
YResult RFBConnection::typeKeysyms(const YString* text, bool shiftAware, int64_t* sent)
{
    for (uint64_t i = 0; i < text->length(); ++i) {
        uint16_t unit = text->characterAtIndex(i);
        uint32_t codePoint = unit, keysym = 0;
        // Only ASCII is shifted, and only while Shift is held: the character is replaced by what
        // that key gives with Shift. If there is no shifted form, codePoint keeps the original
        // unit.
        if (shiftAware && unit <= 127 && isShiftHeld() && HVKeymap::shiftedCharacter(unit, &unit) == 0) codePoint = unit;
        // A character beyond the first plane comes as a surrogate pair.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text->length()) {
            const uint16_t low = text->characterAtIndex(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra ++i
                // steps over the low half, which would otherwise be read as a character of its
                // own.
                codePoint = 0x10000 + ((uint32_t(unit) - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // Skips a character without a keysym, and a surrogate left without its partner, and goes
        // on with the rest of the text.
        if (HVKeymap::keysymForCodePoint(codePoint, &keysym) < 0 || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) continue;
        if (YResult result = sendKeyDownUp(keysym); result < 0) {
            LOG_FAIL(result);
            return result;
        }
        ++*sent;
    }
    return kYResultOK;
}

// Has the keymap turn the whole text into key sequences for the layout and sends them as one
// combination. With no keymap, or no sequences from it, nothing is typed and the call fails.
YResult RFBConnection::typeWithLayout(const YString* text, const YString* layout, int32_t kind)
{
    YSmartPtr<YArray> sequences = keymap() ? keymap()->keySequencesForString(text, layout, kind) : nullptr;
    if (!sequences) return kYResultFail;
    return sendKeyCombination(sequences.get());
}

YResult RFBConnection::sendString(const YString* text)
{
    return sendString(text, nullptr);
}

YResult RFBConnection::sendString(const YString* text, const YString* layout)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // Logs the length, never the text, which may be a password. This runs before the null check on
    // text, hence its own test for null.
    YLog(kRFBConnectionInputTag, this, kYLogLevelDebug, "sendString (len %d) [%s]", text ? int(text->length()) : 0,
         layout ? layout->UTF8String() : "(null)");
    if (YResult allowed = inputAllowed(); allowed < 0) return allowed;
    if (!text) return kYResultInvalidArguments;
    RFBSettings* entry = rfbSettings();
    // A layout given by the caller wins; otherwise the one stored in the server's settings is
    // used. It may still be null after both.
    YSmartPtr<YString> chosen(const_cast<YString*>(layout));
    if (!chosen && entry) chosen = entry->serverKeyboardLayout();
    if (entry && entry->isAppleServer()) {
        if (pastesThroughClipboard()) return pasteThroughClipboard(text, chosen.get());
        return typeWithLayout(text, chosen.get(), keyboardKind());
    }
    int64_t sent = 0;
    // These two types get each character's own keysym, with no adjustment for a held Shift and no
    // fallback to a layout.
    if (isServerTypeOneOf({"x11vnc", "realvnc"})) return typeKeysyms(text, false, &sent);
    if (YResult result = typeKeysyms(text, true, &sent); result < 0) return result;
    // The layout is tried only if not a single character went out. Once some did, typing the whole
    // text again would double them, so a partly typed text also returns OK.
    return sent > 0 ? kYResultOK : typeWithLayout(text, chosen.get(), 1);
}

YResult RFBConnection::sendKeyWithCharacters(uint32_t keysym, const YString* characters, bool down,
                                             bool charactersSent)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (YResult allowed = inputAllowed(); allowed < 0) return allowed;
    RFBSettings* entry = rfbSettings();
    if (entry && entry->isAppleServer()) {
        // For an Apple server, Insert goes out as Help and Home as Begin. The characters are not
        // used on this path.
        if (keysym == kKeysymInsert) keysym = kKeysymHelp;
        if (keysym == kKeysymHome) keysym = kKeysymBegin;
        return sendKeyEvent(keysym, down, 0, 0);
    }
    YSmartPtr<YString> mode = entry ? entry->vncKeyboardMode() : nullptr;
    // The Ultra type never gets characters, x11vnc and RealVNC always do, and for other servers
    // the keyboard mode in the settings decides.
    const bool unicode = !isServerTypeOneOf({"ultra"}) &&
                         (isServerTypeOneOf({"x11vnc", "realvnc"}) ||
                          (mode && mode->compareCString("vnc.keyboardModeUnicode", kYStringEncodingUTF8) == 0));
    if (unicode && characters && characters->length() > 0) {
        // The text has already reached the server another way, so sending the key too would type
        // it twice.
        if (charactersSent) return kYResultOK;
        // Only the first UTF-16 unit is used. If it has no keysym, control falls through and the
        // key itself is sent instead.
        uint32_t first = 0;
        if (HVKeymap::keysymForCodePoint(characters->characterAtIndex(0), &first) == 0)
            return sendKeyEvent(first, down, 0, 0);
    }
    // A keysym names what the key makes, Shift included: a server given "a" with Shift held types
    // "a" (it lets Shift go for that key), so a key of the US keyboard goes out as its shifted
    // character, and its release as whatever its press sent.
    return sendKeyEvent(inputState_.keysymForKey(keysym, down), down, 0, 0);
}

YResult RFBConnection::changeCapsLockState(bool down, bool active, bool)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (YResult allowed = inputAllowed(); allowed < 0) return allowed;
    RFBSettings* entry = rfbSettings();
    if (!entry || !entry->isAppleServer()) {
        // Other servers get each press and release as it happens; the state is only remembered.
        inputState_.setCapsLockHeld(active);
        return sendKeyEvent(kKeysymCapsLock, down, 0, 0);
    }
    // An Apple server sees Caps Lock as a key held down for as long as it is on.
    if (active == inputState_.isCapsLockHeld()) return kYResultOK;
    // Switching on with a press and a release, both reporting active, sends one key down: the
    // second call finds the state unchanged and returns above. Switching off sends one key up in
    // the same way.
    inputState_.setCapsLockHeld(active);
    return sendKeyEvent(kKeysymCapsLock, active, 0, 0);
}

bool RFBConnection::appleGesturesSupported() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return reader() && reader()->isCommandSupported(kCommandGesture);
}

// The common frame of the gesture methods: it locks, checks the session, checks that the server
// supports the gesture command, and only then runs the callback. The callback runs before this
// returns, so the lambdas may capture the caller's arguments by reference.
YResult RFBConnection::sendGesture(const std::function<YResult(RFBNetworkDest*)>& send)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (YResult allowed = inputAllowed(); allowed < 0) return allowed;
    if (!reader() || !reader()->isCommandSupported(kCommandGesture)) return kYResultFail;
    YResult result = send(writer().get());
    if (result < 0) LOG_FAIL(result);
    return result;
}

// Leaves the stored pointer position and buttons untouched; a gesture carries its own coordinates.
YResult RFBConnection::sendAppleGestureStart(uint32_t subtype, int64_t x, int64_t y)
{
    return sendGesture([&](RFBNetworkDest* d) {
        return d->sendAppleGestureStartMessage(subtype, wireCoordinate(x), wireCoordinate(y));
    });
}

YResult RFBConnection::sendAppleGestureLookup(int64_t x, int64_t y)
{
    return sendGesture([&](RFBNetworkDest* d) {
        return d->sendAppleGestureLookupMessage(wireCoordinate(x), wireCoordinate(y));
    });
}

YResult RFBConnection::sendAppleGestureMagnify(int64_t x, int64_t y, double zoom)
{
    return sendGesture([&](RFBNetworkDest* d) {
        return d->sendAppleGestureMagnifyMessage(wireCoordinate(x), wireCoordinate(y), zoom);
    });
}

// The fields go out as the caller filled them, without clamping. Their order follows the message's
// parameters, with s.x after s.i4 and s.y last, so keep it when changing either side.
YResult RFBConnection::sendAppleGesturePageSwipe(const AppleSwipe& s)
{
    return sendGesture([&](RFBNetworkDest* d) {
        return d->sendAppleGesturePageSwipeMessage(s.i1, s.i2, s.i3, s.i4, s.x, s.f1, s.f2, s.f3, s.f4, s.f5,
                                                   s.f6, s.y);
    });
}

YResult RFBConnection::sendAppleGestureRotation(int64_t x, int64_t y, double rotation)
{
    return sendGesture([&](RFBNetworkDest* d) {
        return d->sendAppleGestureRotationMessage(wireCoordinate(x), wireCoordinate(y), rotation);
    });
}

YResult RFBConnection::sendAppleGesture8(const AppleGesture8& v)
{
    return sendGesture([&](RFBNetworkDest* d) {
        return d->sendAppleGesture8Message(v.i1, v.i2, v.i3, v.i4, v.i5, v.f1, v.f2, v.f3);
    });
}

YResult RFBConnection::sendAppleGesture11(const std::array<uint32_t, 15>& values)
{
    return sendGesture([&](RFBNetworkDest* d) { return d->sendAppleGesture11Message(values); });
}

YResult RFBConnection::sendAppleGestureSmartMagnify(int64_t x, int64_t y)
{
    return sendGesture([&](RFBNetworkDest* d) {
        return d->sendAppleGestureSmartMagnifyMessage(wireCoordinate(x), wireCoordinate(y));
    });
}

// No method here remembers an open gesture, so pairing this with its start, with a matching
// subtype, is up to the caller.
YResult RFBConnection::sendAppleGestureEnd(uint32_t subtype, int64_t x, int64_t y)
{
    return sendGesture([&](RFBNetworkDest* d) {
        return d->sendAppleGestureEndMessage(subtype, wireCoordinate(x), wireCoordinate(y));
    });
}
