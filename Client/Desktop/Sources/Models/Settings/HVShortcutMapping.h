#pragma once
// One shortcut mapping of a keyboard profile: a modifier mask and X keysym typed locally, and
// the mask and keysym sent instead. Shared between the profile table, the editors and sessions.
// Modifier bits: 0x01 Shift, 0x02 Alt, 0x04 Ctrl, 0x08 Cmd, 0x10 Win.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class HVShortcutMapping : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    HVShortcutMapping(uint16_t fromModifiers, uint16_t fromXKeysym, uint16_t toModifiers, uint16_t toXKeysym,
                      bool isEnabled);
    ~HVShortcutMapping() override;

    YSmartPtr<YString> description() const override;
    YSmartPtr<YObject> copy() const override;
    void* cast(YClassName name) const override;

    // The mask's words, each followed by a space, in the order Shift, Ctrl, Alt, Cmd, Win.
    static YSmartPtr<YString> modifierWords(uint16_t mask);

    uint16_t fromModifiers;
    uint16_t fromXKeysym;
    uint16_t toModifiers;
    uint16_t toXKeysym;
    bool isEnabled;
};
