#pragma once
// The editing commands of a text field as AppKit names them, from a key's Mac key code and
// modifier flags: Return "insertNewline:", Escape "cancelOperation:", the arrows "moveLeft:" and
// the others (with Shift their "AndModifySelection:" forms, with Option by word, with Command to
// the line's ends), BackSpace "deleteBackward:", Delete "deleteForward:", Tab "insertTab:".

#include <cstdint>
#include <string_view>

class HVTextCommands {
public:
    // The command of the key, or empty when the key types text (or is no command).
    static std::string_view selectorForKey(int32_t macKeyCode, uint32_t modifierFlags);
};
