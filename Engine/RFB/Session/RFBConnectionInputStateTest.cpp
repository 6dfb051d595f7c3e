// The VNC session's input memory on its own: the wheel's clicks and their remainder in both
// directions, the Shift state of held keys, the time between encrypted events with its bounds,
// and what a new connection forgets.

#include "Engine/RFB/Session/RFBConnectionInputState.h"

#include <gtest/gtest.h>

TEST(RFBConnectionInputState, TheWheelSendsWholeClicksAndKeepsTheRest)
{
    struct Step {
        float delta;
        int64_t clicks;
        float rest;
    };
    RFBConnectionInputState state(0);
    // Each step starts from the remainder of the one before: 2 - 7 = -5 makes no click, -5 - 26 =
    // -31 makes three down and leaves -1, and -1 + 31 = 30 makes three up with nothing left.
    for (const Step& s : {Step{8, 0, 8}, Step{4, 1, 2}, Step{-7, 0, -5}, Step{-26, -3, -1}, Step{31, 3, 0}}) {
        SCOPED_TRACE(s.delta);
        EXPECT_EQ(state.takeWheelClicks(s.delta), s.clicks);
        EXPECT_FLOAT_EQ(state.wheelRemainder(), s.rest);
    }
}

TEST(RFBConnectionInputState, ShiftIsHeldWhileEitherShiftKeyIsDown)
{
    RFBConnectionInputState state(0);
    EXPECT_FALSE(state.isShiftHeld());
    state.noteKey(0xFFE1, true);
    state.noteKey(0xFFE2, true);
    // The left Shift goes down twice but comes up once. A list that stored it twice would still
    // report Shift after both releases.
    state.noteKey(0xFFE1, true);
    EXPECT_TRUE(state.isShiftHeld());
    state.noteKey(0xFFE1, false);
    EXPECT_TRUE(state.isShiftHeld()) << "the right Shift is still down";
    state.noteKey(0xFFE2, false);
    EXPECT_FALSE(state.isShiftHeld()) << "a repeated press is held once";
    state.noteKey(0x61, true);
    EXPECT_FALSE(state.isShiftHeld());
}

TEST(RFBConnectionInputState, AKeyPressedWithShiftGoesOutAsItsShiftedCharacterUntilItsRelease)
{
    RFBConnectionInputState state(0);
    EXPECT_EQ(state.keysymForKey('a', true), uint32_t('a'));
    EXPECT_EQ(state.keysymForKey('a', false), uint32_t('a'));
    state.noteKey(0xFFE1, true);
    // The last two keysyms lie above 127, so they skip the shifted lookup and go out unchanged
    // even with Shift held.
    struct Case {
        uint32_t key, sent;
    } cases[] = {{'a', 'A'}, {';', ':'}, {'2', '@'}, {'\'', '"'}, {0xFF0D, 0xFF0D}, {0xE4, 0xE4}};
    for (const Case& c : cases) {
        EXPECT_EQ(state.keysymForKey(c.key, true), c.sent) << c.key;
        EXPECT_EQ(state.keysymForKey(c.key, true), c.sent) << "a repeat of " << c.key;
    }
    // Shift let go first: the keys' releases still match their presses.
    state.noteKey(0xFFE1, false);
    for (const Case& c : cases) EXPECT_EQ(state.keysymForKey(c.key, false), c.sent) << c.key;
    // A key repeating while Shift goes makes the unshifted character, and its release matches.
    state.noteKey(0xFFE1, true);
    EXPECT_EQ(state.keysymForKey('b', true), uint32_t('B'));
    state.noteKey(0xFFE1, false);
    EXPECT_EQ(state.keysymForKey('b', true), uint32_t('b'));
    EXPECT_EQ(state.keysymForKey('b', false), uint32_t('b'));
    // The entry for 'a' was erased by its release, so this press starts afresh and, without Shift,
    // stays plain.
    EXPECT_EQ(state.keysymForKey('a', true), uint32_t('a'));
    EXPECT_EQ(state.keysymForKey('a', false), uint32_t('a'));
}

TEST(RFBConnectionInputState, TheTimeBetweenEventsIsBounded)
{
    RFBConnectionInputState state(10.0);
    EXPECT_EQ(state.takeTimeDelta(10.25), 250000u);
    // The earlier time still becomes the new reference, so the next call measures 5000 seconds
    // from 10.0: 5,000,000,000 microseconds, more than the 4,294,967,295 that fit.
    EXPECT_EQ(state.takeTimeDelta(10.0), 0u) << "a clock that went back gives no negative time";
    EXPECT_EQ(state.takeTimeDelta(10.0 + 5000.0), UINT32_MAX) << "a long pause is cut to the field's width";
}

TEST(RFBConnectionInputState, ANewConnectionForgetsTheWheelAndTheButtonsButNotTheKeys)
{
    RFBConnectionInputState state(0);
    state.setButtons(0x01);
    // Seven is less than one click, so all of it stays as the remainder that the reset has to
    // drop.
    state.takeWheelClicks(7);
    state.noteKey(0xFFE1, true);
    state.setCapsLockHeld(true);
    state.resetForConnect(100.0);
    EXPECT_EQ(state.buttons(), 0);
    EXPECT_FLOAT_EQ(state.wheelRemainder(), 0);
    // Measured from the constructor's 0 instead of the connect at 100, this would be 100,500,000.
    EXPECT_EQ(state.takeTimeDelta(100.5), 500000u) << "the clock starts again at the connect";
    EXPECT_TRUE(state.isShiftHeld());
    EXPECT_TRUE(state.isCapsLockHeld());
}
