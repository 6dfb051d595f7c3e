// The VNC session's update requests on their own: an update answers one request at most and the
// count never goes below zero, an update whose header let a request go ahead is not counted again
// when its message ends, a reply awaited in vain stops being awaited only after its age, and a
// probe of a silent server holds back until the next update.

#include "Engine/RFB/Session/RFBConnectionUpdateRequests.h"

#include <gtest/gtest.h>

TEST(RFBConnectionUpdateRequests, AnUpdateAnswersOneRequestAndTheCountStaysAtZeroOrAbove)
{
    RFBConnectionUpdateRequests requests;
    requests.answeredByUpdate();
    EXPECT_EQ(requests.unanswered(), 0) << "an update the server sent unasked";
    requests.sent(1.0);
    requests.beginMessage();
    EXPECT_FALSE(requests.isAwaitingReply());
    requests.endMessage(true);
    EXPECT_EQ(requests.unanswered(), 0);
    requests.beginMessage();
    requests.endMessage(true);
    EXPECT_EQ(requests.unanswered(), 0);
    requests.sent(2.0);
    requests.beginMessage();
    requests.endMessage(false);
    EXPECT_EQ(requests.unanswered(), 1) << "a message that is no update answers nothing";
}

TEST(RFBConnectionUpdateRequests, AHeaderReadInTheLoopCountsItsUpdateOnce)
{
    RFBConnectionUpdateRequests requests;
    EXPECT_FALSE(requests.takeUpdateHeader()) << "outside the loop's message nothing goes ahead";
    requests.sent(1.0);
    requests.beginMessage();
    ASSERT_TRUE(requests.takeUpdateHeader());
    EXPECT_EQ(requests.unanswered(), 0);
    EXPECT_FALSE(requests.takeUpdateHeader()) << "one request ahead per message";
    requests.sent(1.5); // the request ahead
    requests.endMessage(true);
    EXPECT_EQ(requests.unanswered(), 1) << "the update was counted at its header";
}

TEST(RFBConnectionUpdateRequests, AFullUpdateAndTheRepeatOfAnAwaitedReply)
{
    RFBConnectionUpdateRequests requests;
    requests.needFullUpdate();
    requests.startFullUpdate(10.0);
    EXPECT_FALSE(requests.isFullUpdateNeeded());
    EXPECT_TRUE(requests.isAwaitingReply());
    EXPECT_EQ(requests.unanswered(), 1);
    requests.stopAwaitingAfter(10.2, 0.2);
    EXPECT_TRUE(requests.isAwaitingReply()) << "not yet older than the age";
    requests.stopAwaitingAfter(10.25, 0.2);
    EXPECT_FALSE(requests.isAwaitingReply());
    requests.setContinuous(true);
    requests.needFullUpdate();
    requests.resetForConnect();
    EXPECT_EQ(requests.unanswered(), 0);
    EXPECT_FALSE(requests.isFullUpdateNeeded());
    EXPECT_TRUE(requests.isContinuous()) << "the Apple state's reset turns continuous updates off";
}

// A probe of a silent server is uncounted (one update may answer it with the request the server
// holds) but holds back what waits for nothing to be unanswered, up to the next update.
TEST(RFBConnectionUpdateRequests, AProbeIsUnansweredUntilTheNextUpdateWithoutBeingCounted)
{
    RFBConnectionUpdateRequests requests;
    requests.sent(1.0);
    requests.probeSent();
    EXPECT_EQ(requests.unanswered(), 1);
    EXPECT_TRUE(requests.isAnyUnanswered());
    requests.beginMessage();
    requests.endMessage(true);
    EXPECT_FALSE(requests.isAnyUnanswered()) << "one update answered both";
    requests.probeSent();
    EXPECT_TRUE(requests.isAnyUnanswered());
    requests.resetForConnect();
    EXPECT_FALSE(requests.isAnyUnanswered());
}
