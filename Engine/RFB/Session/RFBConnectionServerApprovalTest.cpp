// The VNC session's server approval on its own: an answer accepts once, a new question forgets
// the last answer, and an identity accepted for the session matches only itself.

#include "Engine/RFB/Session/RFBConnectionServerApproval.h"

#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

TEST(RFBConnectionServerApproval, AnAnswerAcceptsOnceAndANewQuestionForgetsIt)
{
    RFBConnectionServerApproval approval;
    approval.ask();
    EXPECT_FALSE(approval.takeAccepted()) << "no answer is a refusal";
    approval.answer(true, true);
    EXPECT_TRUE(approval.isRemembered());
    EXPECT_TRUE(approval.takeAccepted());
    EXPECT_FALSE(approval.takeAccepted()) << "an acceptance is used once";
    approval.answer(true, true);
    approval.ask();
    EXPECT_FALSE(approval.takeAccepted());
    EXPECT_FALSE(approval.isRemembered());
}

TEST(RFBConnectionServerApproval, AnIdentityAcceptedForTheSessionMatchesOnlyItself)
{
    RFBConnectionServerApproval approval;
    EXPECT_FALSE(approval.isAcceptedForSession(YStr("ab:cd").get()));
    approval.acceptForSession(YStr("ab:cd").get());
    EXPECT_TRUE(approval.isAcceptedForSession(YStr("ab:cd").get()));
    EXPECT_FALSE(approval.isAcceptedForSession(YStr("ab:ce").get()));
    EXPECT_FALSE(approval.isAcceptedForSession(YStr("anonymous").get()));
    EXPECT_FALSE(approval.isAcceptedForSession(nullptr));
}
