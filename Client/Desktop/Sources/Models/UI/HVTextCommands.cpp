/*
 * Maps a Mac key code and its modifier flags to an AppKit selector name, keeping no state. The
 * arrows are looked up in a table first, and the other editing keys go through a switch. Results
 * are views of string literals, so they stay valid after the call.
 */
#include "Client/Desktop/Sources/Models/UI/HVTextCommands.h"

#include "Client/Desktop/Sources/Models/UI/HVEvent.h"

namespace {

struct Arrow {
    int32_t keyCode;
    // Plain, with Shift, with Option, with Option and Shift, with Command, with Command and Shift.
    std::string_view selectors[6];
};

// Option changes nothing for up and down, so those slots repeat the plain selectors; an empty slot
// would turn the key into no command.
constexpr Arrow kArrows[] = {
    {123, {"moveLeft:", "moveLeftAndModifySelection:", "moveWordLeft:", "moveWordLeftAndModifySelection:",
           "moveToBeginningOfLine:", "moveToBeginningOfLineAndModifySelection:"}},
    {124, {"moveRight:", "moveRightAndModifySelection:", "moveWordRight:", "moveWordRightAndModifySelection:",
           "moveToEndOfLine:", "moveToEndOfLineAndModifySelection:"}},
    {125, {"moveDown:", "moveDownAndModifySelection:", "moveDown:", "moveDownAndModifySelection:",
           "moveToEndOfDocument:", "moveToEndOfDocumentAndModifySelection:"}},
    {126, {"moveUp:", "moveUpAndModifySelection:", "moveUp:", "moveUpAndModifySelection:",
           "moveToBeginningOfDocument:", "moveToBeginningOfDocumentAndModifySelection:"}},
};

} // namespace

std::string_view HVTextCommands::selectorForKey(int32_t macKeyCode, uint32_t flags)
{
    bool shift = flags & kHVEventModifierShift;
    bool option = flags & kHVEventModifierOption;
    bool command = flags & kHVEventModifierCommand;
    // Command outranks Option, and Shift adds one: 124 with Command, Option and Shift gives 4 + 1
    // = 5, "moveToEndOfLineAndModifySelection:".
    for (const Arrow& arrow : kArrows)
        if (arrow.keyCode == macKeyCode) return arrow.selectors[(command ? 4 : option ? 2 : 0) + (shift ? 1 : 0)];
    switch (macKeyCode) {
    case 36:
    case 76: return command ? std::string_view{} : "insertNewline:";
    case 53: return "cancelOperation:";
    case 48: return shift ? "insertBacktab:" : "insertTab:";
    // Option is tested before Command here, the reverse of the arrows.
    case 51: return option ? "deleteWordBackward:" : command ? "deleteToBeginningOfLine:" : "deleteBackward:";
    case 117: return option ? "deleteWordForward:" : "deleteForward:";
    case 115: return shift ? "moveToBeginningOfDocumentAndModifySelection:" : "moveToBeginningOfDocument:";
    case 119: return shift ? "moveToEndOfDocumentAndModifySelection:" : "moveToEndOfDocument:";
    default: return {};
    }
}
