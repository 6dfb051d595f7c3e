#pragma once
// Constant key tables: the rows the keyboard map is built from, and the key code tables that
// convert X keysyms to and from Mac, Windows and Android key codes and Unicode units.

#include <cstdint>

// One row of a keyboard-map table: the text it types and up to 10 values (keysyms; -1 ends a
// chord of a series, 0 ends the row). A table ends with a row whose text is null.
struct HVKeymapTableEntry {
    const char* text;
    int32_t values[10];
};

struct HVKeymapLayoutTable {
    const char* name;
    const HVKeymapTableEntry* entries;
};

// The layouts, one table each.
extern const HVKeymapLayoutTable kHVKeymapLayouts[];
extern const uint64_t kHVKeymapLayoutCount;
// The named key combinations for every keyboard, for Windows keyboards and for Mac keyboards.
extern const HVKeymapTableEntry kHVKeymapGeneralTable[];
extern const HVKeymapTableEntry kHVKeymapWindowsTable[];
extern const HVKeymapTableEntry kHVKeymapMacTable[];

struct HVKeyCodePair {
    uint16_t code;
    uint16_t keysym;
};

struct HVKeypadRow {
    uint16_t scanCode;
    uint16_t virtualKey;
    uint16_t keysym;
};

struct HVKeysymUnicodePair {
    uint16_t keysym;
    uint16_t unicode;
};

struct HVKeysymName {
    uint16_t keysym;
    const char* name;
};

namespace HVKeyCodeTables {

inline constexpr uint64_t kMacKeyCodeCount = 128;
// Keysym of each Mac virtual key code (0 = no key), and its display name (null = none).
extern const uint16_t kMacKeysyms[kMacKeyCodeCount];
extern const char* const kMacKeyNames[kMacKeyCodeCount];
// Names of keysyms that no Mac key code holds.
extern const HVKeysymName kExtraKeyNames[];
extern const uint64_t kExtraKeyNameCount;

// (virtual-key code, keysym)
extern const HVKeyCodePair kVirtualKeys[];
extern const uint64_t kVirtualKeyCount;
extern const HVKeypadRow kKeypadRows[];
extern const uint64_t kKeypadRowCount;
// (Android key code, scan code) and (Android key code, keysym)
extern const HVKeyCodePair kAndroidScanCodes[];
extern const uint64_t kAndroidScanCodeCount;
extern const HVKeyCodePair kAndroidKeysyms[];
extern const uint64_t kAndroidKeysymCount;
// Pairs of (unshifted, shifted) characters of a US keyboard.
extern const char kShiftedPairs[];
extern const uint64_t kShiftedPairCount;
extern const HVKeysymUnicodePair kKeysymUnicode[];
extern const uint64_t kKeysymUnicodeCount;

} // namespace HVKeyCodeTables
