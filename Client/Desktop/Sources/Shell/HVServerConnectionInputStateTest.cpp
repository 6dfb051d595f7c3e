// The server connection's memory of the input it passed on: a release goes out only for a press
// that did, a pointer event repeats only the last one sent, and the focus reports its changes.

#include "Client/Desktop/Sources/Shell/HVServerConnectionInputState.h"

#include <gtest/gtest.h>

TEST(ServerConnectionInputState, AReleaseGoesOutOnlyForAPressThatDid)
{
    struct Step {
        uint16_t keysym;
        bool down, passes;
    };
    const Step steps[] = {
        {0x61, false, false}, // pressed elsewhere (a menu it closed)
        {0x61, true, true},   {0x61, true, true}, // auto-repeat
        {0x62, true, true},   {0x61, false, true},
        {0x61, false, false}, // one release takes the repeats' press away
        {0x62, false, true},  {0x62, false, false},
    };
    HVServerConnectionInputState input;
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(index++);
        EXPECT_EQ(input.keyPassed(step.keysym, step.down), step.passes);
    }
}

TEST(ServerConnectionInputState, ARepeatIsTheLastEventSentAndReleasedButtonsAreNotOne)
{
    HVServerConnectionInputState input;
    // Nothing sent yet: the buttons are up at the origin.
    EXPECT_TRUE(input.isRepeat(0, 0, 0));
    EXPECT_FALSE(input.isRepeat(1, 0, 0));

    input.pointerSent(1, 10, 20);
    EXPECT_TRUE(input.isRepeat(1, 10, 20));
    EXPECT_FALSE(input.isRepeat(1, 10, 21));
    EXPECT_FALSE(input.isRepeat(0, 10, 20));

    // A scroll moves the pointer but sends no buttons.
    input.pointerMoved(30, 40);
    EXPECT_EQ(input.lastPointer().x, 30);
    EXPECT_EQ(input.lastPointer().y, 40);
    EXPECT_TRUE(input.isRepeat(1, 30, 40));

    input.releaseButtons();
    EXPECT_FALSE(input.isRepeat(1, 30, 40));
    EXPECT_TRUE(input.isRepeat(0, 30, 40));
}

TEST(ServerConnectionInputState, TheFocusReportsOnlyItsChanges)
{
    HVServerConnectionInputState input;
    EXPECT_FALSE(input.changeFocus(false));
    EXPECT_TRUE(input.changeFocus(true));
    EXPECT_TRUE(input.isFocused());
    EXPECT_FALSE(input.changeFocus(true));
    EXPECT_TRUE(input.changeFocus(false));
    EXPECT_FALSE(input.isFocused());
}
