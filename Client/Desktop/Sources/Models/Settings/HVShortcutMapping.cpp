/*
 * Holds one shortcut mapping as plain values and renders it as text. The description joins the
 * modifier words of each side with the key's hexadecimal code and its name from the keymap
 * strings.
 */
#include "Client/Desktop/Sources/Models/Settings/HVShortcutMapping.h"

#include "Engine/Keymaps/RFBKeymapStrings.h"
#include "RizuDuvadudova/YString.h"

#include <string>

const YClassName HVShortcutMapping::kClassName = "HVShortcutMapping";

namespace {

// Gives an empty string for a keysym without a name, so the description can always print the
// result.
std::string keyName(uint16_t keysym)
{
    YSmartPtr<RFBKeymapStrings> names = RFBKeymapStrings::shared();
    // Without a shared table a temporary one is made for this lookup.
    if (!names) names = YMake<RFBKeymapStrings>();
    YSmartPtr<YString> name = names->nameForKeyCode(keysym);
    return name && name->UTF8String() ? name->UTF8String() : "";
}

} // namespace

HVShortcutMapping::HVShortcutMapping(uint16_t fromModifiers, uint16_t fromXKeysym, uint16_t toModifiers,
                                     uint16_t toXKeysym, bool isEnabled)
    : fromModifiers(fromModifiers), fromXKeysym(fromXKeysym), toModifiers(toModifiers), toXKeysym(toXKeysym),
      isEnabled(isEnabled)
{
}

HVShortcutMapping::~HVShortcutMapping() = default;

void* HVShortcutMapping::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YObject> HVShortcutMapping::copy() const
{
    return YMake<HVShortcutMapping>(fromModifiers, fromXKeysym, toModifiers, toXKeysym, isEnabled);
}

YSmartPtr<YString> HVShortcutMapping::modifierWords(uint16_t mask)
{
    // The table is in display order, not bit order: Ctrl (0x04) comes before Alt (0x02). Mask 0x07
    // gives "Shift Ctrl Alt ", and bits not listed are ignored.
    static const struct {
        uint16_t bit;
        const char* word;
    } kOrder[] = {{0x01, "Shift "}, {0x04, "Ctrl "}, {0x02, "Alt "}, {0x08, "Cmd "}, {0x10, "Win "}};
    std::string words;
    for (const auto& entry : kOrder)
        if (mask & entry.bit) words += entry.word;
    return YString::stringWithUTF8String(words.c_str());
}

YSmartPtr<YString> HVShortcutMapping::description() const
{
    // The pointers passed here belong to temporaries that live until the end of this full
    // expression, so the formatting must stay within it.
    return YString::stringWithFormat("<HVShortcutKeyMapping: [%s] + [%04x] {%s} -> [%s]+ [%04x] {%s}>",
                                     modifierWords(fromModifiers)->UTF8String(), unsigned(fromXKeysym),
                                     keyName(fromXKeysym).c_str(), modifierWords(toModifiers)->UTF8String(),
                                     unsigned(toXKeysym), keyName(toXKeysym).c_str());
}
