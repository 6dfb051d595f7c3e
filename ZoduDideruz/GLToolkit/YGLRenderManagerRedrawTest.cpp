#include "ZoduDideruz/GLToolkit/YGLRenderManagerRedraw.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// What begins when: nothing at all is idle; a redraw, a changed property and continuous drawing
// are whole frames; changed content alone is whole unless the host keeps its target.
TEST(YGLRenderManagerRedraw, AFrameBeginsWholeOnlyForWhatAsksForAWholeFrame)
{
    struct Case {
        const char* name;
        bool keepsTarget, redraw, update, changedProperty, continuous;
        std::optional<bool> whole; // none: no frame
    };
    const Case cases[] = {
        {"nothing asked for", true, false, false, false, false, std::nullopt},
        {"a redraw", true, true, false, false, false, true},
        {"changed content, target kept", true, false, true, false, false, false},
        {"changed content, target not kept", false, false, true, false, false, true},
        {"a transaction changed a property", true, false, false, true, false, true},
        {"continuous drawing", true, false, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YGLRenderManagerRedraw redraw;
        redraw.setKeepsTarget(c.keepsTarget);
        bool whole = false;
        ASSERT_TRUE(redraw.beginFrame(whole)); // a new manager draws its first frame whole
        EXPECT_TRUE(whole);
        if (c.redraw) redraw.setNeedsRedraw();
        if (c.update) redraw.setNeedsUpdate();
        redraw.setContinuousRedraw(c.continuous);
        redraw.stepped(c.changedProperty);
        whole = false;
        EXPECT_EQ(redraw.beginFrame(whole), c.whole.has_value());
        if (c.whole) EXPECT_EQ(whole, *c.whole);
        EXPECT_EQ(redraw.idle(), !c.whole.has_value());
        EXPECT_EQ(redraw.isIdle(false), !c.whole && !c.continuous);
        EXPECT_FALSE(redraw.isIdle(true));
    }
}

// A frame stays inside its damage only when it was not asked to be whole, no object reported
// whole damage, and the prepared scene's signature is the one drawn last; a new signature is
// remembered either way.
TEST(YGLRenderManagerRedraw, OnlyTheSceneLastDrawnMayBeDrawnInsideItsDamage)
{
    YGLRenderManagerRedraw redraw;
    bool whole = false;
    redraw.setKeepsTarget(true);
    redraw.beginFrame(whole);
    EXPECT_FALSE(redraw.drawsDamageOnly(false, 7)); // nothing drawn yet
    EXPECT_TRUE(redraw.drawsDamageOnly(false, 7));
    EXPECT_FALSE(redraw.drawsDamageOnly(true, 7));
    EXPECT_FALSE(redraw.drawsDamageOnly(false, 8)); // the scene moved
    EXPECT_TRUE(redraw.drawsDamageOnly(false, 8));
    redraw.addWholeDamage();
    EXPECT_FALSE(redraw.drawsDamageOnly(false, 8));
    redraw.takeDamage();
    EXPECT_TRUE(redraw.drawsDamageOnly(false, 8));
    redraw.forgetDrawn();
    EXPECT_FALSE(redraw.drawsDamageOnly(false, 8));
    // A host that changes its word about its target draws the next frame whole, from nothing.
    redraw.setKeepsTarget(false);
    EXPECT_TRUE(redraw.needsRedraw());
    redraw.setKeepsTarget(true);
    EXPECT_FALSE(redraw.drawsDamageOnly(false, 8));
}

TEST(YGLRenderManagerRedraw, DamageAddsUpUntilTakenAndTheLastFrameSaysWhereItDrew)
{
    YGLRenderManagerRedraw redraw;
    redraw.addDamage({10, 10, 5, 5});
    redraw.addDamage({0, 0, 0, 4}); // empty, ignored
    redraw.addDamage({20, 12, 5, 5});
    EXPECT_EQ(redraw.takeDamage(), (YIntRect{10, 10, 15, 7}));
    EXPECT_EQ(redraw.takeDamage(), (YIntRect{}));
    redraw.drew(true, {1, 2, 3, 4});
    EXPECT_TRUE(redraw.lastFrameWasPartial());
    EXPECT_EQ(redraw.lastFrameClip(), (YIntRect{1, 2, 3, 4}));
    redraw.drew(false, {1, 2, 3, 4});
    EXPECT_FALSE(redraw.lastFrameWasPartial());
    EXPECT_EQ(redraw.lastFrameClip(), (YIntRect{}));
}

} // namespace
