#pragma once
// PC scan codes of the Windows virtual-key codes, the virtual keys' names, and the Windows keyboard
// layouts (layouts, variants and input method editors) with their names.

#include <cstdint>

inline constexpr uint32_t kKeyboardScancodeExtended = 0x100;
inline constexpr uint32_t kKeyboardLayoutStandard = 1;
inline constexpr uint32_t kKeyboardLayoutVariant = 2;
inline constexpr uint32_t kKeyboardLayoutIme = 4;

struct RDP_KEYBOARD_LAYOUT {
    uint32_t code;
    char* name; // owned by the caller
};

// The set-1 scan code in the low byte, with 0x100 for keys sent extended; 0 for none. Codes 0 to
// 255; larger ones give 0.
uint32_t hrdp_keyboard_get_rdp_scancode_from_virtual_key_code(uint32_t virtualKey);
// The key's name, empty for an unnamed code (and for codes above 255).
const char* hrdp_keyboard_get_virtual_key_code_name(uint32_t virtualKey);
// The code of the first entry of exactly that name, or 0.
uint32_t hrdp_keyboard_get_virtual_key_code_from_name(const char* name);
// The chosen tables (standard, variants, IMEs) ended by an entry of code 0 and a null name; free
// with hrdp_keyboard_layouts_free. Null when memory runs out.
RDP_KEYBOARD_LAYOUT* hrdp_keyboard_get_layouts(uint32_t types);
void hrdp_keyboard_layouts_free(RDP_KEYBOARD_LAYOUT* layouts);
// The first name of that identifier, or "unknown".
const char* hrdp_keyboard_get_layout_name_from_id(uint32_t identifier);
// No X11 key code table is filled: both give 0.
uint32_t hrdp_keyboard_get_rdp_scancode_from_x11_keycode(uint32_t keycode);
uint32_t hrdp_keyboard_get_x11_keycode_from_rdp_scancode(uint32_t scancode, bool extended);
