// x11vnc's tall framebuffer: a screen more than twice as tall as it is wide (heads stacked
// downwards) is shown only from its top, at the height a screen of its width has.

#include "Engine/RFB/Session/RFBConnectionTestSupport.h"

#include <gtest/gtest.h>

using namespace halvane::test;
using namespace halvane::test::vncsession;

TEST(RFBConnectionTallFramebufferLive, X11vncShowsTheTopScreen)
{
    REQUIRE_X11VNC();
    struct Case {
        int32_t width, height;
        int64_t shown;
    };
    for (const Case& c : {Case{1024, 6144, 768}, Case{1000, 3000, 750}}) {
        SCOPED_TRACE(c.width);
        VNCTestDisplay display;
        VNCTestDisplay::Options options;
        options.width = c.width;
        options.height = c.height;
        ASSERT_TRUE(display.start(options)) << display.error();
        Session session(display.port(), withSecurityNone([](RFBSettings* entry) {
                            entry->setServerType(str("x11vnc").get());
                        }));
        ASSERT_TRUE(session.rfb);
        ASSERT_EQ(session.connection->start(), 0);
        ASSERT_TRUE(session.recorder->waitFor("auth 0")) << session.recorder->all();
        session.connection->continueWithInit();
        ASSERT_TRUE(session.waitForState(RFBConnection::kStateRunning));
        YIntRect shown = session.renderer->desktopRect();
        EXPECT_EQ(shown.width, c.width);
        EXPECT_EQ(shown.height, c.shown);
        // The framebuffer keeps the whole screen.
        EXPECT_EQ(session.rfb->frameBufferLayer()->size().height, c.height);
    }
}
