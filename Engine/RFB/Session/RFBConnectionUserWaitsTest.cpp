// The VNC session's user waits on their own: an answer reaches only the wait that is armed for it,
// continueWithInit's answer never ends the credentials or identity question, and an ended wait
// takes no late answer.

#include "Engine/RFB/Session/RFBConnectionUserWaits.h"

#include <gtest/gtest.h>

using Wait = RFBConnectionUserWaits::Wait;

TEST(RFBConnectionUserWaits, AnAnswerEndsOnlyTheArmedWaitItBelongsTo)
{
    const Wait all[] = {Wait::Credentials, Wait::AuthContinue, Wait::FrameContinue, Wait::Approval,
                        Wait::SessionSelect};
    for (Wait armed : all) {
        SCOPED_TRACE(static_cast<int>(armed));
        RFBConnectionUserWaits waits;
        waits.arm(armed);
        for (Wait other : all) {
            if (other == armed) continue;
            waits.answer(other);
            EXPECT_FALSE(waits.isAnswered(other)) << "an answer without its wait armed is dropped";
        }
        EXPECT_FALSE(waits.isAnswered(armed));
        waits.answer(armed);
        EXPECT_TRUE(waits.isAnswered(armed));
        waits.clear(armed);
        EXPECT_FALSE(waits.isArmed(armed));
        waits.answer(armed);
        EXPECT_FALSE(waits.isAnswered(armed)) << "a late answer after the wait ended";
    }
}

TEST(RFBConnectionUserWaits, ContinueAnswersTheContinueWaitsAndTheSessionChoiceOnly)
{
    struct Case {
        Wait wait;
        bool answered;
    };
    for (const Case& c :
         {Case{Wait::Credentials, false}, Case{Wait::Approval, false}, Case{Wait::AuthContinue, true},
          Case{Wait::FrameContinue, true}, Case{Wait::SessionSelect, true}}) {
        SCOPED_TRACE(static_cast<int>(c.wait));
        RFBConnectionUserWaits waits;
        waits.arm(c.wait);
        waits.answerContinue();
        EXPECT_EQ(waits.isAnswered(c.wait), c.answered);
    }
    RFBConnectionUserWaits none;
    none.answerContinue();
    none.arm(Wait::FrameContinue);
    EXPECT_FALSE(none.isAnswered(Wait::FrameContinue)) << "an answer given before the wait was armed";
}
