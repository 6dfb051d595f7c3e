#include "ZoduDideruz/GLToolkit/YGLRenderManagerLayout.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"

#include <gtest/gtest.h>

namespace {

class YGLRenderManagerLayoutTest : public halvane::test::RenderManagerFixture {};

// A request waits while layout is suspended and is taken once; objects kept for later are
// marked, and ask for a layout, only when they are flushed.
TEST_F(YGLRenderManagerLayoutTest, RequestsWaitWhileSuspendedAndKeptObjectsAreMarkedOnFlush)
{
    YGLRenderManagerLayout layout;
    EXPECT_FALSE(layout.takeRequest());
    auto now = makeBox("now", 0, 0, 10, 10);
    layout.setEnabled(false);
    layout.markNow(now.get());
    EXPECT_TRUE(now->needsLayout());
    EXPECT_FALSE(layout.takeRequest());
    layout.setEnabled(true);
    EXPECT_TRUE(layout.takeRequest());
    EXPECT_FALSE(layout.takeRequest());

    EXPECT_FALSE(layout.flushDeferred());
    auto first = makeBox("first", 0, 0, 10, 10), second = makeBox("second", 0, 0, 10, 10);
    layout.defer(first.get());
    layout.defer(second.get());
    EXPECT_FALSE(first->needsLayout());
    EXPECT_FALSE(layout.takeRequest());
    EXPECT_TRUE(layout.flushDeferred());
    EXPECT_TRUE(first->needsLayout());
    EXPECT_TRUE(second->needsLayout());
    EXPECT_TRUE(layout.takeRequest());
    EXPECT_FALSE(layout.flushDeferred());
}

} // namespace
