/*
 * Checks the key table and the translator built on it. The table tests compare chosen keys with
 * their expected Mac codes and verify that no code occurs twice. The translator test runs one
 * keyboard through a sequence of presses and releases, where each expectation depends on the state
 * left by the steps before it.
 */
#include "Client/Desktop/Sources/Models/UI/HVKeyTable.h"

#include "Client/Desktop/Sources/Models/UI/HVEvent.h"

#include <gtest/gtest.h>

#include <set>

TEST(HVKeyTable, NamedKeysAndLettersByPosition)
{
    struct Case {
        uint16_t scanCode;
        uint32_t keysym;
        int expected;
    } cases[] = {
        {28, 0xff0d, 36},   {15, 0xff09, 48},  {1, 0xff1b, 53},   {14, 0xff08, 51},  {111, 0xffff, 117},
        {96, 0xff8d, 76},   {105, 0xff51, 123}, {106, 0xff53, 124}, {108, 0xff54, 125}, {103, 0xff52, 126},
        {42, 0xffe1, 0x38}, {54, 0xffe2, 0x3C}, {29, 0xffe3, 0x3B}, {97, 0xffe4, 0x3E}, {56, 0xffe9, 0x3A},
        {100, 0xffea, 0x3D}, {125, 0xffeb, 0x37}, {126, 0xffec, 0x36}, {58, 0xffe5, 0x39},
        // By position: the key that types "a" on a French layout is the US Q.
        {16, 'a', 12},      {30, 'q', 0},      {44, 'w', 6},
        // Without a scan code the keysym decides, letters in either case.
        {0, 0xff0d, 36},    {0, 'A', 0},       {0, 'z', 6},
    };
    for (const Case& c : cases) {
        std::optional<uint16_t> code = HVKeyTable::macKeyCode(c.scanCode, c.keysym);
        // The assertion ends the test on a missing row, before the empty optional would be
        // dereferenced.
        ASSERT_TRUE(code) << c.scanCode;
        EXPECT_EQ(*code, c.expected) << c.scanCode;
    }
    // A scan code the table lacks gives no code, whatever the keysym.
    EXPECT_FALSE(HVKeyTable::macKeyCode(250, 0xff0d));
    // With scan code 0 the keysym is searched, and no row holds this one.
    EXPECT_FALSE(HVKeyTable::macKeyCode(0, 0x1234567));
}

// insert reports false for a value already in the set. Unique scan codes matter because the lookup
// returns the first matching row, and unique Mac codes give each modifier key a held bit of its
// own.
TEST(HVKeyTable, EveryScanCodeAndMacCodeAppearsOnce)
{
    size_t count = 0;
    const HVKeyTableRow* rows = HVKeyTable::rows(&count);
    std::set<uint16_t> scanCodes;
    std::set<uint16_t> macCodes;
    for (size_t i = 0; i < count; ++i) {
        EXPECT_TRUE(scanCodes.insert(rows[i].scanCode).second) << rows[i].scanCode;
        EXPECT_TRUE(macCodes.insert(rows[i].macKeyCode).second) << rows[i].macKeyCode;
    }
}

TEST(HVKeyEventTranslator, ModifierKeysChangeFlagsLeftAndRightApart)
{
    HVKeyEventTranslator keys;
    // Both helpers capture the same translator by reference, so held keys carry over from call to
    // call.
    auto press = [&](uint16_t scan, uint32_t sym) { return keys.translate(true, scan, sym); };
    auto release = [&](uint16_t scan, uint32_t sym) { return keys.translate(false, scan, sym); };

    HVKeyEventTranslator::Result r = press(42, 0xffe1);
    EXPECT_EQ(r.type, kHVEventFlagsChanged);
    EXPECT_EQ(r.keyCode, 0x38);
    EXPECT_EQ(r.modifierFlags, kHVEventModifierShift);
    r = press(54, 0xffe2);
    EXPECT_EQ(r.modifierFlags, kHVEventModifierShift);
    // Releasing one Shift leaves the flag while the other is held.
    EXPECT_EQ(release(42, 0xffe1).modifierFlags, kHVEventModifierShift);
    // With both bits cleared, no row contributes the Shift flag any more.
    EXPECT_EQ(release(54, 0xffe2).modifierFlags, 0u);

    // These three are never released; they stay held until the reset below, and an ordinary key
    // pressed meanwhile carries all their flags.
    press(125, 0xffeb);
    press(100, 0xffea);
    press(97, 0xffe4);
    r = press(30, 'a');
    EXPECT_EQ(r.type, kHVEventKeyDown);
    EXPECT_EQ(r.keyCode, 0);
    EXPECT_EQ(r.modifierFlags, kHVEventModifierCommand | kHVEventModifierOption | kHVEventModifierControl);
    EXPECT_EQ(release(30, 'a').type, kHVEventKeyUp);
    keys.reset();
    EXPECT_EQ(keys.modifierFlags(), 0u);

    // Caps Lock toggles on its presses.
    EXPECT_EQ(press(58, 0xffe5).modifierFlags, kHVEventModifierCapsLock);
    // The release leaves the toggle on; the second press below turns it off.
    EXPECT_EQ(release(58, 0xffe5).modifierFlags, kHVEventModifierCapsLock);
    EXPECT_EQ(press(58, 0xffe5).modifierFlags, 0u);

    // The lookup fails for this scan code, yet the press is still reported as a key down.
    r = press(250, 0);
    EXPECT_EQ(r.type, kHVEventKeyDown);
    EXPECT_EQ(r.keyCode, -1);
}
