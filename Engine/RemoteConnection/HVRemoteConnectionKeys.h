#pragma once
// The keyboard state a session keeps for the remote side: which named modifiers the user holds
// (pressed names, in pressed order), which remote keys are down for them (held keys), the user's
// modifier mapping, the keymap that turns names and shortcuts into keysyms, and the Caps Lock state
// last sent. Key events leave through the sender the session hands in; the keyboard kind (1 for a
// Windows-style remote keyboard, 0 for a Mac one) comes with each operation that looks names up.
//
// Holds no lock: the session calls it with its session mutex held.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>
#include <functional>

class HVKeymap;
class YArray;
class YDictionary;
class YMutableArray;
class YString;

class HVRemoteConnectionKeys {
public:
    static constexpr uint32_t kKeysymCapsLock = 0xFFE5;

    // Sends one key event to the remote side; negative when it could not.
    using KeySender = std::function<YResult(uint32_t keysym, bool down)>;

    // The log lines name the context (the session).
    HVRemoteConnectionKeys(const void* logContext, KeySender send);
    ~HVRemoteConnectionKeys();
    HVRemoteConnectionKeys(const HVRemoteConnectionKeys&) = delete;
    HVRemoteConnectionKeys& operator=(const HVRemoteConnectionKeys&) = delete;

    HVKeymap* keymap() const;
    // Names that stand for other names when they are pressed (name to name); null for none.
    void setModifierMapping(YDictionary* mapping);
    YSmartPtr<YDictionary> modifierMapping() const;

    // Presses or releases one named modifier and brings the held keys to the pressed names. -1 (the
    // pressed names as before) for a name the keymap does not know.
    YResult changeModifierState(const YString* name, bool down, int32_t kind);
    // Replaces the pressed names; the same outcome as changeModifierState.
    YResult setPressedModifiers(const YArray* names, int32_t kind);
    // Sends every held key up (failures ignored) and forgets names and keys.
    void releaseAll();
    YSmartPtr<YArray> pressedNames() const;
    bool isModifierPressed(const YString* name, int32_t kind) const;
    // Whether any of the Alt, Control, Windows and Command names holds its key.
    bool hasAnyModifierPressed(int32_t kind) const;

    // Keysyms (numbers) and nested combinations (arrays), down in order and up in reverse; a held
    // key is left as it is. -1 for null or empty.
    YResult sendCombination(const YArray* combination);
    // The keymap's combination for a shortcut name; -1 for a name it does not know (nothing sent).
    YResult sendShortcut(const YString* name, const YString* layout, int32_t kind);
    // With willSendUp the key goes as it is; otherwise a press and release of Caps Lock when the
    // active state differs from the one last sent.
    YResult changeCapsLockState(bool down, bool active, bool willSendUp);

    static bool isSpecialKeysym(uint32_t keysym);

private:
    YResult applyModifierState(int32_t kind);
    YResult collectModifierKeys(YMutableArray* keys, int32_t kind) const;
    YResult sendKeyInCombination(uint32_t keysym, bool down, bool* sent);
    uint32_t firstKeysymForName(const YString* name, int32_t kind) const;

    const void* logContext_;
    KeySender send_;
    YSmartPtr<HVKeymap> keymap_;
    YSmartPtr<YMutableArray> pressedNames_;
    YSmartPtr<YMutableArray> heldKeys_;
    YSmartPtr<YDictionary> modifierMapping_;
    bool capsLockActive_ = false;
};
