/*
 * Turns modifier names, shortcuts and Caps Lock changes into key events for one sender callback. A
 * modifier change first edits the pressed names, then resolves them through the mapping and the
 * keymap into wanted keysyms, and sends only the difference from the held keys. Combinations and
 * shortcuts consult the same held keys and skip them, so a chord neither presses a held modifier
 * twice nor lets it go. Caps Lock has a remembered flag of its own and touches neither list.
 */
#include "Engine/RemoteConnection/HVRemoteConnectionKeys.h"

#include "Engine/Keymaps/HVKeymap.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <string>
#include <utility>

namespace {

constexpr const char* kHVRemoteConnectionKeysTag = "HVRemoteConn";

// The keysym of a chord's first element (a series gives its first chord's first key); 0 when none.
// Nested arrays stay alive through the outer one.
uint32_t firstKeysymOf(const YArray* keys)
{
    // Goes down one level per turn: [[0xFFE3, 0x63]] leads to the inner array and then to 0xFFE3.
    // An empty array, or an element that is neither number nor array, ends the loop with 0.
    while (keys && keys->count() > 0) {
        YObject* first = keys->objectAtIndex(0);
        if (const YNumber* number = YCastPtr<YNumber>(first)) return number->unsignedIntValue();
        keys = YCastPtr<YArray>(first);
    }
    return 0;
}

bool containsKeysym(const YArray* keys, uint32_t keysym)
{
    // A new number object, so the search relies on containsObject comparing values and not
    // identity.
    YSmartPtr<YNumber> number = YNumber::numberWithUnsignedInt(keysym);
    return keys->containsObject(number.get());
}

// A name that a kind's keymap lacks does no harm here: its lookup gives 0, which never counts as
// held.
constexpr const char* kModifierNames[] = {"modifier_alt",        "modifier_alt_right", "modifier_ctrl",
                                          "modifier_ctrl_right", "modifier_win",       "modifier_win_right",
                                          "modifier_cmd",        "modifier_cmd_right"};

} // namespace

// Both arrays exist from the start, so the other methods use them without a null check. The
// mapping stays null until it is set.
HVRemoteConnectionKeys::HVRemoteConnectionKeys(const void* logContext, KeySender send)
    : logContext_(logContext), send_(std::move(send)), keymap_(HVKeymap::create()),
      pressedNames_(YMutableArray::array()), heldKeys_(YMutableArray::array())
{
}

// Sends no key-ups; releaseAll does that. It is defined here because the header only declares the
// classes behind the smart pointers.
HVRemoteConnectionKeys::~HVRemoteConnectionKeys() = default;

HVKeymap* HVRemoteConnectionKeys::keymap() const
{
    return keymap_.get();
}

// Sends nothing by itself. The new mapping counts from the next modifier change, which resolves
// all pressed names again and may then swap keys that are already held.
void HVRemoteConnectionKeys::setModifierMapping(YDictionary* mapping)
{
    modifierMapping_ = mapping;
}

YSmartPtr<YDictionary> HVRemoteConnectionKeys::modifierMapping() const
{
    return modifierMapping_;
}

YSmartPtr<YArray> HVRemoteConnectionKeys::pressedNames() const
{
    // A copy, so the caller's array does not change with later presses.
    return YArray::arrayWithArray(pressedNames_.get());
}

uint32_t HVRemoteConnectionKeys::firstKeysymForName(const YString* name, int32_t kind) const
{
    if (!keymap_) return 0;
    YSmartPtr<YArray> keys = keymap_->keysForName(name, kind);
    return firstKeysymOf(keys.get());
}

YResult HVRemoteConnectionKeys::changeModifierState(const YString* name, bool down, int32_t kind)
{
    YLog(kHVRemoteConnectionKeysTag, logContext_, kYLogLevelDebug, "changeKeyModifierState [%s] down %d",
         YDescriptionText(name).c_str(), down ? 1 : 0);
    if (!name) return kYResultInvalidArguments;
    // A real copy is needed for the rollback, because the lines below change the array in place.
    YSmartPtr<YArray> before = YArray::arrayWithArray(pressedNames_.get());
    // A repeated press or release leaves the names alone, but the held keys are still compared, so
    // a key whose earlier send failed gets another try.
    const bool pressed = pressedNames_->containsObject(name);
    if (down && !pressed) pressedNames_->addObject(const_cast<YString*>(name));
    if (!down && pressed) pressedNames_->removeObject(name);
    YResult result = applyModifierState(kind);
    // A name the keymap does not know is not kept, so that it cannot fail every later change.
    if (result == kYResultFail) pressedNames_ = YMutableArray::arrayWithArray(before.get());
    return result;
}

YResult HVRemoteConnectionKeys::setPressedModifiers(const YArray* names, int32_t kind)
{
    YLog(kHVRemoteConnectionKeysTag, logContext_, kYLogLevelDebug, "setPressedKeyModifiers: %s.",
         YDescriptionText(names).c_str());
    // Keeping the pointer is enough here, as the next line puts a new array in place instead of
    // changing the old one. Null names mean that nothing is pressed.
    YSmartPtr<YMutableArray> before = pressedNames_;
    pressedNames_ = names ? YMutableArray::arrayWithArray(names) : YMutableArray::array();
    YResult result = applyModifierState(kind);
    if (result == kYResultFail) pressedNames_ = before;
    return result;
}

// The first keysym of every pressed name, each once, in pressed order; -1 (keys unchanged) when
// the keymap does not know a name.
YResult HVRemoteConnectionKeys::collectModifierKeys(YMutableArray* keys, int32_t kind) const
{
    for (uint64_t i = 0; i < pressedNames_->count(); ++i) {
        YSmartPtr<YString> name = pressedNames_->stringAtIndex(i);
        if (!name) return kYResultFail;
        if (modifierMapping_) {
            // The mapping is applied once and its result is not looked up again, so a pair that
            // swaps two names cannot loop.
            YSmartPtr<YString> mapped = modifierMapping_->stringForKey(name.get());
            if (mapped && !mapped->isEqualToString(name.get())) {
                YLog(kHVRemoteConnectionKeysTag, logContext_, kYLogLevelDebug, "mapped [%s] -> [%s].",
                     name->UTF8String(), mapped->UTF8String());
                name = mapped;
            }
        }
        const uint32_t keysym = firstKeysymForName(name.get(), kind);
        if (keysym == 0) return kYResultFail;
        // Two names may lead to one key. It is wanted once, and it stays down until the last name
        // that needs it is released.
        if (!containsKeysym(keys, keysym)) keys->addObject(YNumber::numberWithUnsignedInt(keysym).get());
    }
    return kYResultOK;
}

// Brings the held keys to the pressed names. Each key is recorded as it is sent, so that a failure
// in the middle leaves the bookkeeping true to what the remote side holds and a retry sends only
// what is still missing.
YResult HVRemoteConnectionKeys::applyModifierState(int32_t kind)
{
    YSmartPtr<YMutableArray> wanted = YMutableArray::array();
    // All names are resolved before the first send, so an unknown name fails without a key event.
    if (YResult result = collectModifierKeys(wanted.get(), kind); result < 0) return result;
    // New keys go down before old ones go up: a change from Control to Alt sends Alt down, then
    // Control up.
    for (uint64_t i = 0; i < wanted->count(); ++i) {
        YSmartPtr<YNumber> key = wanted->numberAtIndex(i);
        if (heldKeys_->containsObject(key.get())) continue;
        if (YResult result = send_(key->unsignedIntValue(), true); result < 0) return result;
        heldKeys_->addObject(key.get());
    }
    // The index moves on only past keys that stay, since removing one shifts the next into its
    // place.
    for (uint64_t i = 0; i < heldKeys_->count();) {
        YSmartPtr<YNumber> key = heldKeys_->numberAtIndex(i);
        if (wanted->containsObject(key.get())) {
            ++i;
            continue;
        }
        if (YResult result = send_(key->unsignedIntValue(), false); result < 0) return result;
        heldKeys_->removeObjectAtIndex(i);
    }
    // Both lists hold the same keys by now; taking the wanted one puts them in the order of the
    // pressed names.
    heldKeys_ = wanted;
    return kYResultOK;
}

void HVRemoteConnectionKeys::releaseAll()
{
    YLog(kHVRemoteConnectionKeysTag, logContext_, kYLogLevelDebug, "releasing all modifiers.");
    for (uint64_t i = 0; i < heldKeys_->count(); ++i) {
        const uint32_t keysym = heldKeys_->numberAtIndex(i)->unsignedIntValue();
        YLog(kHVRemoteConnectionKeysTag, logContext_, kYLogLevelDebug, "releasing modifier %d",
             static_cast<int32_t>(keysym));
        send_(keysym, false);
    }
    // Cleared whatever the sends returned. A key left in the held list would be skipped at its
    // next press.
    pressedNames_->removeAllObjects();
    heldKeys_->removeAllObjects();
}

bool HVRemoteConnectionKeys::isModifierPressed(const YString* name, int32_t kind) const
{
    // Looks up the name itself, without the modifier mapping, and checks the keys actually held.
    // Two names that share a key therefore both count as pressed.
    const uint32_t keysym = firstKeysymForName(name, kind);
    return keysym != 0 && containsKeysym(heldKeys_.get(), keysym);
}

bool HVRemoteConnectionKeys::hasAnyModifierPressed(int32_t kind) const
{
    for (const char* name : kModifierNames)
        if (isModifierPressed(YString::stringWithUTF8String(name).get(), kind)) return true;
    return false;
}

// Sends one key of a combination unless it is a held modifier key.
YResult HVRemoteConnectionKeys::sendKeyInCombination(uint32_t keysym, bool down, bool* sent)
{
    *sent = false;
    // Applies to down and up alike, so a modifier the user holds outlasts the combination. The
    // sent flag stays false, which tells the caller that no event went out.
    if (containsKeysym(heldKeys_.get(), keysym)) return kYResultOK;
    YResult result = send_(keysym, down);
    *sent = result >= 0;
    return result;
}

YResult HVRemoteConnectionKeys::sendCombination(const YArray* combination)
{
    if (!combination || combination->count() == 0) return kYResultFail;
    YResult result = kYResultOK;
    bool sent = false;
    for (uint64_t i = 0; i < combination->count(); ++i) {
        // A nested combination is pressed and released in full at its place while the outer keys
        // stay down: [Control, [c], [v]] gives Control down, c down, c up, v down, v up, Control
        // up.
        if (YSmartPtr<YArray> nested = combination->arrayAtIndex(i)) {
            result = sendCombination(nested.get());
        } else if (YSmartPtr<YNumber> key = combination->numberAtIndex(i)) {
            if (YResult failed = sendKeyInCombination(key->unsignedIntValue(), true, &sent); failed < 0)
                return failed;
            if (sent) result = kYResultOK;
        }
    }
    // Testing before the decrement lets the unsigned index reach 0 without wrapping. Nested arrays
    // have already been released and are skipped.
    for (uint64_t i = combination->count(); i-- > 0;) {
        YSmartPtr<YNumber> key = combination->numberAtIndex(i);
        if (!key) continue;
        if (YResult failed = sendKeyInCombination(key->unsignedIntValue(), false, &sent); failed < 0)
            return failed;
        if (sent) result = kYResultOK;
    }
    return result;
}

YResult HVRemoteConnectionKeys::sendShortcut(const YString* name, const YString* layout, int32_t kind)
{
    YLog(kHVRemoteConnectionKeysTag, logContext_, kYLogLevelDebug, "sendShortcut %s layout %s",
         YDescriptionText(name).c_str(), YDescriptionText(layout).c_str());
    YSmartPtr<YArray> keys = keymap_ ? keymap_->keysForCharacter(name, layout, kind) : nullptr;
    if (!keys) return kYResultFail;
    // The keymap's array goes in as one nested element, so the inner call does both the pressing
    // and the releasing.
    return sendCombination(YArray::arrayWithObject(keys.get()).get());
}

YResult HVRemoteConnectionKeys::changeCapsLockState(bool down, bool active, bool willSendUp)
{
    YLog(kHVRemoteConnectionKeysTag, logContext_, kYLogLevelDebug,
         "changeCapsLockState down %d active %d willsendup %d", down ? 1 : 0, active ? 1 : 0,
         willSendUp ? 1 : 0);
    // Passed through without touching the remembered state, which the toggle below compares with.
    if (willSendUp) return send_(kKeysymCapsLock, down);
    if (active == capsLockActive_) return kYResultOK;
    // Recorded before the sends, so a refused toggle is not repeated for the same state. Starting
    // from inactive, active true sends one press and release, and a second such call sends
    // nothing.
    capsLockActive_ = active;
    YResult result = send_(kKeysymCapsLock, true);
    if (result < 0) return result;
    return send_(kKeysymCapsLock, false);
}

bool HVRemoteConnectionKeys::isSpecialKeysym(uint32_t keysym)
{
    // Only the low 16 bits are compared, so higher bits in the keysym do not affect the answer.
    const uint32_t low = keysym & 0xFFFF;
    if (low >= 0xFFBE && low <= 0xFFD5) return true; // F1 to F24
    if (low >= 0xFF50 && low <= 0xFF58) return true; // Home to Begin
    // Single keys outside the two ranges. Keysyms not listed, such as Caps Lock (0xFFE5), are not
    // special.
    switch (low) {
    case 0x20:
    case 0xFF08:
    case 0xFF09:
    case 0xFF0D:
    case 0xFF13:
    case 0xFF14:
    case 0xFF1B:
    case 0xFF61:
    case 0xFF63:
    case 0xFF6A:
    case 0xFF7F:
    case 0xFF8D:
    case 0xFFFF:
        return true;
    default:
        return false;
    }
}
