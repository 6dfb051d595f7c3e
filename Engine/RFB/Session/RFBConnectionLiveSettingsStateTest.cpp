// The VNC session's live settings on their own: the last settings handed over are taken once, and
// a change of depth waits while an update request is unanswered unless the server sends its
// updates by itself, and goes out once.

#include "Engine/RFB/Session/RFBConnectionLiveSettingsState.h"

#include <gtest/gtest.h>

// Runs the state object alone, with no session or server behind it. It has two independent halves:
// a slot for one settings object, which a hand-over fills and a take empties, and a pair of depths
// whose change stays pending until takeFormatChange lets it out. isChangeWaiting answers for
// either half.
TEST(RFBConnectionLiveSettingsState, TheLastSettingsHandedOverAreTakenOnce)
{
    RFBConnectionLiveSettingsState live;
    EXPECT_FALSE(live.hasHandedOver());
    YSmartPtr<RFBServerSettings> first = YMake<RFBServerSettings>(), second = YMake<RFBServerSettings>();
    live.handOver(first);
    live.handOver(second);
    EXPECT_EQ(live.handedOver(), second.get());
    EXPECT_TRUE(live.isChangeWaiting()) << "no request goes ahead of the loop's next pass";
    EXPECT_EQ(live.takeHandedOver().get(), second.get());
    EXPECT_FALSE(live.hasHandedOver());
    EXPECT_EQ(live.takeHandedOver(), nullptr);
    EXPECT_FALSE(live.isChangeWaiting());
}

TEST(RFBConnectionLiveSettingsState, ADepthChangeWaitsForItsMoment)
{
    struct Case {
        const char* name;
        int32_t server;
        int32_t framebuffer;
        bool pending;
        bool serverChanged;
    };
    for (const Case& c : {Case{"same depths", 32, 32, false, false}, Case{"server's depth", 16, 32, true, true},
                          Case{"framebuffer's depth", 32, 16, true, false}}) {
        SCOPED_TRACE(c.name);
        RFBConnectionLiveSettingsState live;
        live.setServerDepth(32);
        live.setFramebufferDepth(32);
        // The result speaks of the server's depth alone: with the framebuffer going from 32 to 16
        // it is false, yet a format change is pending.
        EXPECT_EQ(live.wantDepths(c.server, c.framebuffer), c.serverChanged);
        EXPECT_EQ(live.isFormatPending(), c.pending);
        EXPECT_EQ(live.isChangeWaiting(), c.pending);
        if (!c.pending) continue;
        EXPECT_FALSE(live.takeFormatChange(true, false)) << "a request is unanswered";
        EXPECT_TRUE(live.isFormatPending());
        // The refused call above must leave the change pending, or there would be nothing to
        // release here.
        EXPECT_TRUE(live.takeFormatChange(true, true)) << "continuous updates are turned off first";
        EXPECT_FALSE(live.takeFormatChange(false, false)) << "it goes out once";
        EXPECT_FALSE(live.isChangeWaiting());
    }
    RFBConnectionLiveSettingsState live;
    live.wantDepths(16, 16);
    // Without the reset the wanted 16 and 16 would still be pending and go out on the next
    // connection.
    live.resetForConnect();
    EXPECT_FALSE(live.takeFormatChange(false, false)) << "a new connection starts with the entry's depths";
}
