/*
 * Runs limits() over a table of switch settings and scales, with a fresh object for each row so
 * that no switch carries over, and then checks how close a zoom must be to the recorded fit to
 * count as being at it.
 */
#include "Engine/ViewerScene/Layers/HVGLScrollRendererZoomLimits.h"

#include <gtest/gtest.h>

namespace {

TEST(HVGLScrollRendererZoomLimits, TheLimitsComeFromTheFitScale)
{
    struct Case {
        const char* name;
        bool locked, cap, fromView, follow;
        float fit, contents, minimum;
        std::optional<float> maximum;
        bool follows;
    };
    const Case cases[] = {
        {"free, fit below one at contents scale 2", false, false, false, false, 0.5f, 2, 0.5f, 4.0f, false},
        {"free, fit above one capped at one", false, true, false, false, 1.5f, 1, 1.0f, 2.0f, false},
        {"free, fit above twice the contents scale", false, false, false, false, 3.0f, 1, 3.0f, 3.0f, false},
        {"capped, fit above twice the contents scale", false, true, false, false, 3.0f, 1, 1.0f, 1.0f, false},
        {"the view set the maximum", false, false, true, false, 0.5f, 1, 0.5f, std::nullopt, false},
        {"forced or outside free zoom", false, false, false, true, 0.5f, 1, 0.5f, 2.0f, true},
        {"locked to the fit", true, true, true, false, 0.75f, 2, 0.75f, 0.75f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVGLScrollRendererZoomLimits zoom;
        zoom.setFitLocked(c.locked);
        zoom.setCapMinimumAtOne(c.cap);
        zoom.setMaximumFromView(c.fromView);
        HVGLScrollRendererZoomLimits::Limits limits = zoom.limits(c.fit, c.contents, c.follow);
        EXPECT_FLOAT_EQ(limits.minimum, c.minimum);
        // Comparing the optionals themselves also tells a missing maximum from a present one, so
        // the std::nullopt row would fail if limits() returned a number there.
        EXPECT_EQ(limits.maximum, c.maximum);
        EXPECT_EQ(limits.zoomFollowsFit, c.follows);
    }
}

TEST(HVGLScrollRendererZoomLimits, AZoomIsAtTheFitBeforeAnyFitAndWithinATinyDistanceOfIt)
{
    HVGLScrollRendererZoomLimits zoom;
    EXPECT_TRUE(zoom.isAtFit(3.0f));
    zoom.setLastFitScale(0.5f);
    EXPECT_TRUE(zoom.isAtFit(0.5f));
    // 0.500001 is about 0.000001 from the fit, inside the tolerance of 0.00001; 0.5001 is about
    // 0.0001 away and falls outside it.
    EXPECT_TRUE(zoom.isAtFit(0.500001f));
    EXPECT_FALSE(zoom.isAtFit(0.5001f));
}

} // namespace
