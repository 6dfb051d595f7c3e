#include "Engine/ViewerScene/Layers/HVGLScrollRendererVirtualCursor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The cursor moves by what the translation gained since its last move, times the speed's
// factor, over the zoom; a point or less waits on its axis and adds up.
TEST(HVGLScrollRendererVirtualCursor, APanMovesTheCursorByWholeStepsOfMoreThanAPoint)
{
    struct Step {
        YPoint translation, velocity;
        double zoom;
        YPoint move;
    };
    const std::vector<Step> steps = {
        {{0.5, 0.5}, {0, 0}, 1, {0, 0}},  {{1.5, 0}, {0, 0}, 1, {1.5, 0}}, {{2, 0}, {0, 0}, 1, {0, 0}},
        {{3, 0}, {0, 0}, 1, {1.5, 0}},    {{4, 0}, {300, 0}, 1, {2, 0}},   {{8, 0}, {0, 0}, 2, {2, 0}},
        {{8, 3}, {0, -2500}, 1, {0, 12}},
    };
    HVGLScrollRendererVirtualCursor cursor;
    cursor.beginPan();
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "translation " << s.translation.x << "," << s.translation.y);
        EXPECT_EQ(cursor.panMove(s.translation, s.velocity, s.zoom), s.move);
    }
    // A new pan counts from nothing again.
    cursor.beginPan();
    EXPECT_EQ(cursor.panMove({1.5, 0}, {0, 0}, 1), (YPoint{1.5, 0}));
}

TEST(HVGLScrollRendererVirtualCursor, TheNextFocusIsAnimatedAndNoticedOnce)
{
    HVGLScrollRendererVirtualCursor cursor;
    EXPECT_FALSE(cursor.hasFocusOrigin());
    EXPECT_FALSE(cursor.takeFocusNotify());
    cursor.setFocusSettings(true, 0.25f);
    EXPECT_FLOAT_EQ(cursor.focusDuration(), 0.25f);
    EXPECT_TRUE(cursor.takeFocusNotify());
    EXPECT_FALSE(cursor.takeFocusNotify());
    cursor.clearFocusDuration();
    EXPECT_FLOAT_EQ(cursor.focusDuration(), 0);
    cursor.setFocusOrigin({0, 0});
    EXPECT_TRUE(cursor.hasFocusOrigin());
}

} // namespace
