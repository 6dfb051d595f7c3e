/*
 * Maps physical keys to Mac key codes through a constant table and tracks which modifiers are
 * down. Lookups in HVKeyTable are stateless linear searches over the rows. HVKeyEventTranslator
 * builds on them: translate finds the row, updates the held bits or the Caps Lock state, and then
 * computes the flags from that new state. Events must therefore reach one translator in the order
 * they happen.
 */
#include "Client/Desktop/Sources/Models/UI/HVKeyTable.h"

#include "Client/Desktop/Sources/Models/UI/HVEvent.h"

#include <iterator>

namespace {

// evdev scan code, X keysym (of the US layout), Mac virtual key code, modifier flag.
constexpr HVKeyTableRow kRows[] = {
    {1, 0xff1b, 53, 0},    // Escape
    {2, '1', 18, 0},       {3, '2', 19, 0},  {4, '3', 20, 0},  {5, '4', 21, 0},  {6, '5', 23, 0},
    {7, '6', 22, 0},       {8, '7', 26, 0},  {9, '8', 28, 0},  {10, '9', 25, 0}, {11, '0', 29, 0},
    {12, '-', 27, 0},      {13, '=', 24, 0},
    {14, 0xff08, 51, 0},   // BackSpace
    {15, 0xff09, 48, 0},   // Tab
    {16, 'q', 12, 0},      {17, 'w', 13, 0}, {18, 'e', 14, 0}, {19, 'r', 15, 0}, {20, 't', 17, 0},
    {21, 'y', 16, 0},      {22, 'u', 32, 0}, {23, 'i', 34, 0}, {24, 'o', 31, 0}, {25, 'p', 35, 0},
    {26, '[', 33, 0},      {27, ']', 30, 0},
    {28, 0xff0d, 36, 0},   // Return
    {29, 0xffe3, 0x3B, kHVEventModifierControl}, // Control_L
    {30, 'a', 0, 0},       {31, 's', 1, 0},  {32, 'd', 2, 0},  {33, 'f', 3, 0},  {34, 'g', 5, 0},
    {35, 'h', 4, 0},       {36, 'j', 38, 0}, {37, 'k', 40, 0}, {38, 'l', 37, 0}, {39, ';', 41, 0},
    {40, '\'', 39, 0},     {41, '`', 50, 0},
    {42, 0xffe1, 0x38, kHVEventModifierShift}, // Shift_L
    {43, '\\', 42, 0},
    {44, 'z', 6, 0},       {45, 'x', 7, 0},  {46, 'c', 8, 0},  {47, 'v', 9, 0},  {48, 'b', 11, 0},
    {49, 'n', 45, 0},      {50, 'm', 46, 0}, {51, ',', 43, 0}, {52, '.', 47, 0}, {53, '/', 44, 0},
    {54, 0xffe2, 0x3C, kHVEventModifierShift}, // Shift_R
    {55, 0xffaa, 67, 0},   // KP_Multiply
    {56, 0xffe9, 0x3A, kHVEventModifierOption}, // Alt_L
    {57, ' ', 49, 0},
    {58, 0xffe5, 0x39, kHVEventModifierCapsLock}, // Caps_Lock
    {59, 0xffbe, 122, 0},  {60, 0xffbf, 120, 0}, {61, 0xffc0, 99, 0},  {62, 0xffc1, 118, 0}, // F1-F4
    {63, 0xffc2, 96, 0},   {64, 0xffc3, 97, 0},  {65, 0xffc4, 98, 0},  {66, 0xffc5, 100, 0}, // F5-F8
    {67, 0xffc6, 101, 0},  {68, 0xffc7, 109, 0}, // F9, F10
    {69, 0xff7f, 71, 0},   // Num_Lock as the keypad's Clear
    {71, 0xffb7, 89, 0},   {72, 0xffb8, 91, 0},  {73, 0xffb9, 92, 0},  {74, 0xffad, 78, 0},
    {75, 0xffb4, 86, 0},   {76, 0xffb5, 87, 0},  {77, 0xffb6, 88, 0},  {78, 0xffab, 69, 0},
    {79, 0xffb1, 83, 0},   {80, 0xffb2, 84, 0},  {81, 0xffb3, 85, 0},  {82, 0xffb0, 82, 0},
    {83, 0xffae, 65, 0},   // KP_Decimal
    {86, '<', 10, 0},      // the extra key of ISO keyboards
    {87, 0xffc8, 103, 0},  {88, 0xffc9, 111, 0}, // F11, F12
    {96, 0xff8d, 76, 0},   // KP_Enter
    {97, 0xffe4, 0x3E, kHVEventModifierControl}, // Control_R
    {98, 0xffaf, 75, 0},   // KP_Divide
    {100, 0xffea, 0x3D, kHVEventModifierOption}, // Alt_R
    {102, 0xff50, 115, 0}, // Home
    {103, 0xff52, 126, 0}, // Up
    {104, 0xff55, 116, 0}, // Prior
    {105, 0xff51, 123, 0}, // Left
    {106, 0xff53, 124, 0}, // Right
    {107, 0xff57, 119, 0}, // End
    {108, 0xff54, 125, 0}, // Down
    {109, 0xff56, 121, 0}, // Next
    {110, 0xff63, 114, 0}, // Insert as Help
    {111, 0xffff, 117, 0}, // Delete
    {117, 0xffbd, 81, 0},  // KP_Equal
    {125, 0xffeb, 0x37, kHVEventModifierCommand}, // Super_L
    {126, 0xffec, 0x36, kHVEventModifierCommand}, // Super_R
    {127, 0xff67, 110, 0}, // Menu
};

// Keysyms of letters are found in either case.
uint32_t lowerKeysym(uint32_t keysym) { return keysym >= 'A' && keysym <= 'Z' ? keysym + 32 : keysym; }

} // namespace

// The pointer refers to static storage and stays valid for the whole run; count may be null.
const HVKeyTableRow* HVKeyTable::rows(size_t* count)
{
    if (count) *count = std::size(kRows);
    return kRows;
}

// A nonzero scan code decides alone, and the keysym is no fallback for it: scan code 30 with
// keysym 'q' finds the row of 'a'. With scan code 0 the first row of the same keysym wins, after
// 'A' to 'Z' are lowered.
std::optional<HVKeyTableRow> HVKeyTable::rowForKey(uint16_t scanCode, uint32_t keysym)
{
    for (const HVKeyTableRow& row : kRows)
        if (scanCode != 0 ? row.scanCode == scanCode : row.keysym == lowerKeysym(keysym)) return row;
    return std::nullopt;
}

// The result is optional because 0 is a real key code, that of the A position, and cannot stand
// for "not found".
std::optional<uint16_t> HVKeyTable::macKeyCode(uint16_t scanCode, uint32_t keysym)
{
    if (auto row = rowForKey(scanCode, keysym)) return row->macKeyCode;
    return std::nullopt;
}

uint32_t HVKeyEventTranslator::modifierFlags() const
{
    uint32_t flags = capsLock_ ? uint32_t(kHVEventModifierCapsLock) : 0u;
    size_t count = 0;
    const HVKeyTableRow* rows = HVKeyTable::rows(&count);
    // Each held bit is the key code minus 0x36, so left Shift (0x38) is bit 2 and right Shift
    // (0x3C) is bit 6, and either one yields the Shift flag. The modifierFlag test has to come
    // before the shift: an ordinary key such as code 0 would give a negative shift count. Caps
    // Lock is left out because its flag comes from capsLock_, not from being held.
    for (size_t i = 0; i < count; ++i)
        if (rows[i].modifierFlag && rows[i].modifierFlag != kHVEventModifierCapsLock &&
            (held_ & (1u << (rows[i].macKeyCode - 0x36))))
            flags |= rows[i].modifierFlag;
    return flags;
}

HVKeyEventTranslator::Result HVKeyEventTranslator::translate(bool pressed, uint16_t scanCode, uint32_t keysym)
{
    std::optional<HVKeyTableRow> row = HVKeyTable::rowForKey(scanCode, keysym);
    if (row && row->modifierFlag) {
        if (row->modifierFlag == kHVEventModifierCapsLock) {
            // Only the press toggles; the release still reports a flags change, with the flags as
            // they were.
            if (pressed) capsLock_ = !capsLock_;
        } else if (pressed) {
            // Setting the bit is idempotent, so repeated presses of a held modifier are undone by
            // a single release.
            held_ |= 1u << (row->macKeyCode - 0x36);
        } else {
            held_ &= ~(1u << (row->macKeyCode - 0x36));
        }
        // The flags are read after the update, so pressing Shift reports Shift as set and
        // releasing the last Shift reports it as cleared.
        return Result{kHVEventFlagsChanged, row->macKeyCode, modifierFlags()};
    }
    // A key without a row still produces its event, with -1 as the code, so that it differs from
    // key code 0.
    return Result{pressed ? kHVEventKeyDown : kHVEventKeyUp, row ? row->macKeyCode : -1, modifierFlags()};
}
