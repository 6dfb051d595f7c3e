/*
 * Checks selectorForKey against a table of keys, flags and expected selectors, covering both the
 * arrow lookup and the switch, with modifiers alone and combined.
 */
#include "Client/Desktop/Sources/Models/UI/HVTextCommands.h"

#include "Client/Desktop/Sources/Models/UI/HVEvent.h"

#include <gtest/gtest.h>

TEST(HVTextCommands, KeysGiveAppKitsEditingCommands)
{
    constexpr uint32_t shift = kHVEventModifierShift, option = kHVEventModifierOption, command = kHVEventModifierCommand;
    // The last two rows expect an empty selector: key 0 reaches the default case, and 36 with
    // Command is refused although plain 36 is a command.
    struct Case {
        int32_t key;
        uint32_t flags;
        std::string_view selector;
    } cases[] = {{36, 0, "insertNewline:"},
                 {76, 0, "insertNewline:"},
                 {53, 0, "cancelOperation:"},
                 {51, 0, "deleteBackward:"},
                 {51, option, "deleteWordBackward:"},
                 {117, 0, "deleteForward:"},
                 {48, 0, "insertTab:"},
                 {48, shift, "insertBacktab:"},
                 {123, 0, "moveLeft:"},
                 {123, shift, "moveLeftAndModifySelection:"},
                 {123, option, "moveWordLeft:"},
                 {124, option | shift, "moveWordRightAndModifySelection:"},
                 {123, command, "moveToBeginningOfLine:"},
                 {124, command | shift, "moveToEndOfLineAndModifySelection:"},
                 {125, 0, "moveDown:"},
                 {126, shift, "moveUpAndModifySelection:"},
                 {0, 0, ""},
                 {36, command, ""}};
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the streamed key and flags tell
    // which row failed.
    for (const Case& c : cases) EXPECT_EQ(HVTextCommands::selectorForKey(c.key, c.flags), c.selector) << c.key << " " << c.flags;
}
