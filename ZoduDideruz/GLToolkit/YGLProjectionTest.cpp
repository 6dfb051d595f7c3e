/*
 * Checks projections against hand-computed window points and against glm. A test places origins
 * with moveTo, and frame then applies the pending changes and prepares the projection before its
 * origins, the order that lets a report undo the hiding. Results are read from the applied
 * transform and visibility. The directed fixture builds on the plain one and adds a start and an
 * end point that give the content its direction.
 */
#include "ZoduDideruz/GLToolkit/YGLProjection.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLDirectedProjection.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The corner lies away from (0, 0) and the sides differ, so a result that forgets the offset or
// swaps width and height fails.
constexpr YRect kViewport{10, 20, 200, 100};

YGLMatrix4 fromGLM(const glm::mat4& matrix)
{
    YGLMatrix4 out;
    // glm stores a matrix column after column, so the bytes carry over as they are and a
    // translation ends up in m[12] to m[14], where translation() reads it.
    std::memcpy(out.m, glm::value_ptr(matrix), sizeof out.m);
    return out;
}

// Window pixels of the viewport straight through (the origin's own coordinates are pixels
// relative to the viewport's corner).
const glm::mat4 kPixels = glm::ortho(0.0f, 200.0f, 0.0f, 100.0f, -1.0f, 1.0f);

class YGLProjectionTest : public halvane::test::RenderManagerFixture {
protected:
    YSmartPtr<YGLPrepareInfo> pass(bool picking = false, const glm::mat4& projection = kPixels)
    {
        return YGLPrepareInfo::create(picking, kViewport, kViewport, 1, YGLMatrix4(), YGLMatrix4(),
                                      fromGLM(projection), 0, YPoint());
    }
    // Moves an object to (x, y, z) of its parent: pixels of the viewport under kPixels.
    static void moveTo(YGLSceneObject* object, float x, float y, float z = 0)
    {
        object->setTransform(YGLMatrix4::makeTranslation(x, y, z));
    }
    // The pending changes applied, then a prepare pass: the projection first, its origins after.
    void frame(YGLProjection* projection, std::initializer_list<YGLProjectionOrigin*> origins, bool picking = false)
    {
        RenderManagerFixture::frame();
        YSmartPtr<YGLPrepareInfo> info = pass(picking);
        projection->prepare(info.get());
        for (YGLProjectionOrigin* origin : origins) origin->prepare(info.get());
    }
    YSmartPtr<YGLProjection> projectionWithChild()
    {
        YSmartPtr<YGLProjection> projection = YGLProjection::create(manager.get());
        // The child goes straight into the applied list, the one originMoved counts; without it
        // every report would be ignored.
        projection->applyAddChild(YMake<YGLSceneObject>().get());
        return projection;
    }
    static YGLVector4 translation(const YGLSceneObject* object)
    {
        const float* m = object->appliedTransform().m;
        return {m[12], m[13], m[14], 1};
    }
};

TEST_F(YGLProjectionTest, FollowsItsOriginAndRoundsAsTheModeSays)
{
    YSmartPtr<YGLProjection> projection = projectionWithChild();
    ASSERT_TRUE(projection->origin());
    EXPECT_FALSE(projection->isVisibleApplied()) << "made hidden";
    struct Case {
        int32_t mode;
        float x, y, z;
    };
    // The origin reports (10.6, 20.4) in each case. Bit 1 rounds x to 11 and bit 2 rounds y to 20,
    // so mode 3 gives (11, 20) and mode 0 leaves both alone.
    for (Case c : {Case{1, 11, 20.4f, 0}, Case{3, 11, 20, 0}, Case{0, 10.6f, 20.4f, 0}, Case{2, 10.6f, 20, 0}}) {
        projection->roundingMode = c.mode;
        moveTo(projection->origin(), 0.6f, 0.4f);
        frame(projection.get(), {projection->origin()});
        EXPECT_TRUE(projection->isVisibleApplied()) << c.mode;
        YGLVector4 t = translation(projection.get());
        // (0.6, 0.4) of the viewport is (10.6, 20.4) of the window.
        EXPECT_NEAR(t.x, c.x, 1e-4) << c.mode;
        EXPECT_NEAR(t.y, c.y, 1e-4) << c.mode;
        EXPECT_EQ(t.z, c.z);
    }
    // Halves away from zero: the window point (-2.5, 7.5).
    projection->roundingMode = 3;
    // The negative x tells the rounding rules apart: rounding half up or half to even would give
    // -2 where -3 is expected.
    moveTo(projection->origin(), -12.5f, -12.5f);
    frame(projection.get(), {projection->origin()});
    EXPECT_EQ(translation(projection.get()).x, -3.0f);
    EXPECT_EQ(translation(projection.get()).y, 8.0f);
}

TEST_F(YGLProjectionTest, APerspectivePointLandsWhereGLMProjectsIt)
{
    YSmartPtr<YGLProjection> projection = projectionWithChild();
    projection->roundingMode = 0;
    glm::mat4 perspective = glm::perspective(glm::radians(60.0f), 2.0f, 0.5f, 50.0f);
    glm::vec3 place(1.5f, -0.75f, -6);
    moveTo(projection->origin(), place.x, place.y, place.z);
    RenderManagerFixture::frame();
    YSmartPtr<YGLPrepareInfo> info = pass(false, perspective);
    projection->prepare(info.get());
    projection->origin()->prepare(info.get());
    // glm::project is the independent reference, with kViewport written out as its last argument.
    // The point comes to about (131.65, 59.17), and rounding mode 0 keeps the fractions
    // comparable.
    glm::vec3 window = glm::project(place, glm::mat4(1), perspective, glm::vec4(10, 20, 200, 100));
    EXPECT_NEAR(translation(projection.get()).x, window.x, 1e-3);
    EXPECT_NEAR(translation(projection.get()).y, window.y, 1e-3);
}

TEST_F(YGLProjectionTest, HiddenWithoutChildrenOrAReportInTheFrame)
{
    YSmartPtr<YGLProjection> lonely = YGLProjection::create(manager.get());
    moveTo(lonely->origin(), 50, 50);
    frame(lonely.get(), {lonely->origin()});
    EXPECT_FALSE(lonely->isVisibleApplied());
    EXPECT_EQ(translation(lonely.get()).x, 0.0f) << "never moves";

    YSmartPtr<YGLProjection> projection = projectionWithChild();
    moveTo(projection->origin(), 50, 50);
    frame(projection.get(), {projection->origin()});
    ASSERT_TRUE(projection->isVisibleApplied());
    // The projection is prepared alone: its prepare hides it and no report follows to show it
    // again.
    frame(projection.get(), {}); // the origin left the scene
    EXPECT_FALSE(projection->isVisibleApplied());
    // In a picking pass the origin returns before telling its listeners, while the projection
    // hides itself as in any other pass.
    frame(projection.get(), {projection->origin()}, true); // a picking pass
    EXPECT_FALSE(projection->isVisibleApplied());
}

TEST_F(YGLProjectionTest, TheClipFlagKeepsATenThousandthOfTolerance)
{
    YSmartPtr<YGLProjection> projection = projectionWithChild();
    projection->origin()->clips = true;
    struct Case {
        float x, y;
        bool reported;
    };
    // In the origin's own pixels the viewport runs from 0 to 200 and from 0 to 100. Each edge is
    // passed once by 0.00005, half the tolerance, and once by 0.001, ten times the tolerance.
    // Floats near 210 lie about 0.000015 apart, so both distances survive single precision.
    const Case cases[] = {
        {200.00005f, 50, true}, {-0.00005f, 50, true}, {100, 100.00005f, true}, {100, -0.00005f, true},
        {200.001f, 50, false},  {-0.001f, 50, false},  {100, 100.001f, false},  {100, -0.001f, false},
    };
    for (const Case& c : cases) {
        moveTo(projection->origin(), c.x, c.y);
        frame(projection.get(), {projection->origin()});
        EXPECT_EQ(projection->isVisibleApplied(), c.reported) << c.x << ", " << c.y;
    }
    // The origin still stands at the last case, (100, -0.001), which was refused a moment ago with
    // the flag set.
    projection->origin()->clips = false;
    frame(projection.get(), {projection->origin()});
    EXPECT_TRUE(projection->isVisibleApplied()) << "without the flag every point counts";
}

// The projection's destructor has to take its bare pointer off the origin's list, or the prepare
// below would call a destroyed object. Getting through that call is the whole check.
TEST_F(YGLProjectionTest, ADyingProjectionLeavesItsOriginSilent)
{
    YSmartPtr<YGLProjectionOrigin> origin;
    {
        YSmartPtr<YGLProjection> projection = projectionWithChild();
        origin = projection->origin();
    }
    // The scene still holds the origin; its report reaches nobody.
    YSmartPtr<YGLPrepareInfo> info = pass();
    origin->prepare(info.get());
    SUCCEED();
}

class YGLDirectedProjectionTest : public YGLProjectionTest {
protected:
    void SetUp() override
    {
        YGLProjectionTest::SetUp();
        directed = YGLDirectedProjection::create(manager.get());
        directed->applyAddChild(YMake<YGLSceneObject>().get());
        directed->roundingMode = 0;
    }
    void aim(float dx, float dy)
    {
        // With the viewport's corner added, the base origin reports (40.25, 60.5). The direction
        // is the difference of the other two points, (dx, dy), whatever the corner.
        moveTo(directed->origin(), 30.25f, 40.5f);
        moveTo(directed->directionStart(), 100, 50);
        moveTo(directed->directionEnd(), 100 + dx, 50 + dy);
        frame(directed.get(), {directed->origin(), directed->directionStart(), directed->directionEnd()});
    }
    // Where the transform takes the x axis.
    glm::vec2 xAxis() const
    {
        const float* m = directed->appliedTransform().m;
        return {m[0], m[1]};
    }
    YSmartPtr<YGLDirectedProjection> directed;
};

TEST_F(YGLDirectedProjectionTest, TurnsItsXAxisAlongTheDirection)
{
    EXPECT_EQ(directed->origin()->index, 0);
    EXPECT_EQ(directed->directionStart()->index, 1);
    EXPECT_EQ(directed->directionEnd()->index, 2);
    struct Case {
        float dx, dy, x, y;
    };
    // The expected axis is the direction at unit length: (3, 3) is 4.2426 long, and 3 / 4.2426 is
    // 0.7071.
    for (Case c : {Case{5, 0, 1, 0}, Case{0, 5, 0, 1}, Case{0, -5, 0, -1}, Case{-3, 0, -1, 0}, Case{3, 3, 0.7071f, 0.7071f}}) {
        aim(c.dx, c.dy);
        ASSERT_TRUE(directed->isVisibleApplied());
        EXPECT_NEAR(xAxis().x, c.x, 1e-4) << c.dx << ", " << c.dy;
        EXPECT_NEAR(xAxis().y, c.y, 1e-4) << c.dx << ", " << c.dy;
        const float* m = directed->appliedTransform().m;
        // m[0], m[1] is where the x axis goes and m[4], m[5] where the y axis goes; a zero dot
        // product means they are still perpendicular.
        EXPECT_NEAR(m[4] * m[0] + m[5] * m[1], 0, 1e-6) << "a rotation";
        EXPECT_NEAR(m[12], 40.25f, 1e-4) << "moved to the base origin";
        EXPECT_NEAR(m[13], 60.5f, 1e-4);
    }
    aim(5, 0);
    EXPECT_TRUE(YGLMatrix4::equals(directed->appliedTransform(), YGLMatrix4::makeTranslation(40.25f, 60.5f, 0)));
    directed->roundingMode = 3;
    aim(5, 0);
    // With both bits set the base point (40.25, 60.5) rounds to (40, 61).
    EXPECT_EQ(directed->appliedTransform().m[12], 40.0f);
    EXPECT_EQ(directed->appliedTransform().m[13], 61.0f);
}

TEST_F(YGLDirectedProjectionTest, StaysHiddenWithoutThreeReportsOrADirection)
{
    // The transform left by this quarter turn is what the last comparison expects, as neither of
    // the two frames that follow may replace it.
    aim(0, 5);
    YGLMatrix4 turned = directed->appliedTransform();
    // Two reports only: the end clips away.
    directed->directionEnd()->clips = true;
    // 500 lies far right of the 200 wide viewport, so with the clip flag set the end point keeps
    // silent.
    moveTo(directed->directionEnd(), 500, 50);
    frame(directed.get(), {directed->origin(), directed->directionStart(), directed->directionEnd()});
    EXPECT_EQ(directed->reportCount(), 2);
    EXPECT_FALSE(directed->isVisibleApplied());
    directed->directionEnd()->clips = false;
    // Start and end on one spot: no direction, the previous transform stays.
    aim(0, 0);
    // All three points did report, so it is the missing direction and not a missing report that
    // keeps the content hidden.
    EXPECT_EQ(directed->reportCount(), 3);
    EXPECT_FALSE(directed->isVisibleApplied());
    EXPECT_TRUE(YGLMatrix4::equals(directed->appliedTransform(), turned));

    YSmartPtr<YGLDirectedProjection> lonely = YGLDirectedProjection::create(manager.get());
    frame(lonely.get(), {lonely->origin(), lonely->directionStart(), lonely->directionEnd()});
    EXPECT_EQ(lonely->reportCount(), 0) << "without children every report is ignored";
    EXPECT_FALSE(lonely->isVisibleApplied());
}

} // namespace
