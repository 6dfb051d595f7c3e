// The VNC session's clipboard exchange state on its own: a newer local clipboard replaces the one
// waiting and is taken once, id 0 never answers the promise request, and a new connection forgets
// what the old server said while the clipboard waiting to be sent stays.

#include "Engine/RFB/Session/RFBConnectionClipboardState.h"

#include <gtest/gtest.h>

TEST(RFBConnectionClipboardState, TheNewestWaitingClipboardIsTakenOnce)
{
    RFBConnectionClipboardState state;
    EXPECT_FALSE(state.hasPending());
    EXPECT_EQ(state.takePending(), nullptr);
    YSmartPtr<RFBClipboard> older = YMake<RFBClipboard>(), newer = YMake<RFBClipboard>();
    state.keepPending(older);
    state.keepPending(newer);
    EXPECT_EQ(state.takePending().get(), newer.get());
    EXPECT_FALSE(state.hasPending());
}

TEST(RFBConnectionClipboardState, OnlyTheOpenPromiseRequestIsAnsweredAndANewConnectionForgetsIt)
{
    RFBConnectionClipboardState state;
    EXPECT_FALSE(state.isApplePromiseRequest(0)) << "no request open";
    state.setApplePromiseRequestId(7);
    EXPECT_TRUE(state.isApplePromiseRequest(7));
    EXPECT_FALSE(state.isApplePromiseRequest(8));

    state.extended().activate();
    state.rich().markShown();
    state.keepPending(YMake<RFBClipboard>());
    state.resetForConnect();
    EXPECT_EQ(state.applePromiseRequestId(), 0u);
    EXPECT_FALSE(state.isApplePromiseRequest(7));
    EXPECT_FALSE(state.extended().isActive());
    EXPECT_FALSE(state.rich().isActive());
    EXPECT_TRUE(state.hasPending()) << "the local clipboard is sent on the new connection";
}
