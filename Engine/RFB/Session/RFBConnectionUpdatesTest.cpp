// The VNC session's picture and its updates on their own: which requests the state lets out (the
// loop's full update, its next request, a request ahead of the update being read, continuous
// updates on), what a reply awaited in vain does with and without continuous updates, and what a
// new connection keeps of a server scale.

#include "Engine/RFB/Session/RFBConnectionUpdates.h"

#include <gtest/gtest.h>

namespace {
struct Situation {
    const char* name;
    bool firstFrame = true;
    bool unanswered = false;
    bool continuous = false;
    bool scaling = false;      // the server draws at a new scale or display now
    bool scalePending = false; // a scale change waits for the loop's next pass
    bool fullUpdate = false;
};

void enter(RFBConnectionUpdates& updates, const Situation& s)
{
    updates.picture().setFirstFrameDone(s.firstFrame);
    if (s.unanswered) updates.requests().sent(1.0);
    updates.requests().setContinuous(s.continuous);
    updates.scale().setActive(s.scaling);
    if (s.scalePending) updates.scale().schedule();
    if (s.fullUpdate) updates.requests().needFullUpdate();
}
} // namespace

TEST(RFBConnectionUpdates, TheStateDecidesWhichRequestsMayGoOut)
{
    struct Case {
        Situation situation;
        bool fullUpdateDue;
        bool request;
        bool ahead;
        bool continuousOn;
    };
    const Case cases[] = {
        {{"running quietly"}, false, true, true, true},
        {{"before the first frame", false}, false, true, false, false},
        {{"a request unanswered", true, true}, false, false, false, true},
        {{"continuous updates", true, false, true}, false, false, false, false},
        {{"the server scaling", true, false, false, true}, false, false, false, false},
        {{"a scale change waiting", true, false, false, false, true}, false, true, false, true},
        {{"a full update needed", true, false, false, false, false, true}, true, true, false, true},
        {{"a full update behind an unanswered request", true, true, false, false, false, true},
         false,
         false,
         false,
         true},
        {{"a full update while the server scales", true, false, false, true, false, true},
         false,
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation.name);
        RFBConnectionUpdates updates;
        enter(updates, c.situation);
        EXPECT_EQ(updates.isFullUpdateDue(), c.fullUpdateDue);
        EXPECT_EQ(updates.mayRequest(), c.request);
        EXPECT_EQ(updates.mayRequestAhead(), c.ahead);
        EXPECT_EQ(updates.mayTurnContinuousOn(), c.continuousOn);
    }
}

TEST(RFBConnectionUpdates, AReplyAwaitedInVainIsGivenUpUnlessContinuousUpdatesBringThem)
{
    struct Case {
        const char* name;
        bool firstFrame;
        bool continuous;
        bool givenUp;
    };
    for (const Case& c : {Case{"requests", true, false, true}, Case{"continuous updates", true, true, false},
                          Case{"continuous before the first frame", false, true, true}}) {
        SCOPED_TRACE(c.name);
        RFBConnectionUpdates updates;
        updates.picture().setFirstFrameDone(c.firstFrame);
        updates.requests().setContinuous(c.continuous);
        updates.requests().sent(10.0);
        updates.requests().awaitReply();
        updates.noDataAfter(10.1, 0.2);
        EXPECT_TRUE(updates.requests().isAwaitingReply()) << "younger than the age";
        updates.noDataAfter(10.3, 0.2);
        EXPECT_EQ(updates.requests().isAwaitingReply(), !c.givenUp);
    }
}

TEST(RFBConnectionUpdates, ANewConnectionStartsAfreshAndAReconnectScalesAgain)
{
    struct Case {
        const char* name;
        bool reconnecting;
        bool scaleAgain;
        bool pending;
    };
    for (const Case& c : {Case{"first connect keeps what was asked", false, false, true},
                          Case{"reconnect without server scaling", true, false, false},
                          Case{"reconnect with server scaling", true, true, true}}) {
        SCOPED_TRACE(c.name);
        RFBConnectionUpdates updates;
        updates.scale().want(0.5);
        updates.scale().schedule();
        updates.scale().want(0.25);
        enter(updates, Situation{"dropped", true, true, true, true, false, true});
        updates.requests().awaitReply();

        updates.resetForConnect(c.reconnecting, c.scaleAgain);
        EXPECT_FALSE(updates.picture().isFirstFrameDone());
        EXPECT_FALSE(updates.requests().isAnyUnanswered());
        EXPECT_FALSE(updates.requests().isAwaitingReply());
        EXPECT_FALSE(updates.requests().isFullUpdateNeeded());
        EXPECT_FALSE(updates.requests().isContinuous());
        EXPECT_FALSE(updates.scale().isActive());
        EXPECT_EQ(updates.scale().isPending(), c.pending);
        if (c.pending)
            EXPECT_EQ(updates.scale().pendingScale(), c.reconnecting ? 0.25 : 0.5)
                << "a reconnect asks for the scale wanted now";
        EXPECT_EQ(updates.scale().wanted(), 0.25);
        EXPECT_TRUE(updates.mayRequest()) << "the new connection's first request goes out";
    }
}
