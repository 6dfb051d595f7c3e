/*
 * Runs the render manager's frames on the GL context of GLFixture: which shader creators a binding
 * calls, when renderFrame draws, how the frame delta and the frame rate come about, and whether a
 * colour identifier survives drawing and reading back. SetUp gives each test a fresh manager, but
 * registers the extra shader creator just once, in the shared factory. FakeClock moves the time by
 * hand, so the expected deltas and rates are exact numbers.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/GLTestSupport.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLStateManager.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLSceneObject.h"
#include "ZoduDideruz/GLToolkit/YGLShaderCreator.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <vector>

using namespace halvane::test;

namespace {

// A creator of another graphics interface, registered by this test: it is made, never asked.
class OtherInterfaceCreator : public YGLShaderCreator {
    Y_DECLARE_CLASS_NAME()
public:
    static YObject* create() { return new OtherInterfaceCreator(); }
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        return YGLShaderCreator::cast(name);
    }
    void createShaders(YGLShaderRepo*) override { ++calls; }
    int32_t graphicsAPI() const override { return 3; }
    // Static because the factory makes the instances and the tests hold no pointer to one.
    static inline int calls = 0;
};
const YClassName OtherInterfaceCreator::kClassName = "OtherInterfaceCreator";

class YGLRenderManagerFrameTest : public GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        // The shared factory outlives a single test, so only the first SetUp registers the
        // creator.
        static bool registered = false;
        if (!registered)
            YClassFactory::sharedFactory()->registerImplementation(
                OtherInterfaceCreator::kClassName, YGLShaderCreator::kClassName, &OtherInterfaceCreator::create, 5);
        registered = true;
        manager = YGLRenderManager::create();
    }
    void TearDown() override
    {
        // The order matters: stop first, then let queued work run while the manager and the
        // fixture still exist, and only then release the manager.
        manager->stop();
        pumpPending();
        manager = nullptr;
        GLFixture::TearDown();
    }
    YSmartPtr<YGLRenderManager> manager;
};

TEST_F(YGLRenderManagerFrameTest, BindingTakesTheOpenGLBackEndAndItsEffectsOnly)
{
    // The count may hold calls from an earlier test, so it starts again from zero.
    OtherInterfaceCreator::calls = 0;
    manager->bindContext(context.get());
    EXPECT_TRUE(YCastPtr<YGLOpenGLStateManager>(manager->stateManager()));
    EXPECT_EQ(manager->stateManager()->context(), context.get());
    // Six effects under the keys 2 to 7, so the loop below covers the whole repository.
    EXPECT_EQ(manager->shaderRepo()->count(), 6);
    for (int32_t key = 2; key <= 7; ++key) {
        YSmartPtr<YGLEffect> effect = manager->shaderRepo()->effectForKey(key);
        ASSERT_TRUE(effect) << key;
        EXPECT_TRUE(effect->attach(manager->stateManager())) << key;
    }
    EXPECT_EQ(OtherInterfaceCreator::calls, 0);

    YGLContextParams metal;
    metal.initDefaults();
    // The same value as OtherInterfaceCreator::graphicsAPI returns, so this binding calls that
    // creator once. It leaves the manager without a state manager, and renderFrame then returns
    // false.
    metal.graphicsAPI = 3;
    YSmartPtr<YGLRenderManager> other = YGLRenderManager::create();
    other->bindContext(YGLContext::create(metal).get());
    EXPECT_FALSE(other->stateManager());
    EXPECT_EQ(OtherInterfaceCreator::calls, 1);
    EXPECT_FALSE(other->renderFrame());
    other->stop();
}

TEST_F(YGLRenderManagerFrameTest, FramesAreDrawnWhenNeededAndTimingRestartsAfterASkip)
{
    FakeClock clock;
    manager->bindContext(context.get());
    EXPECT_TRUE(manager->renderFrame());
    // The first frame has no earlier one to measure from.
    EXPECT_EQ(manager->frameDelta(), 0.0f);
    clock.advanceSeconds(0.5);
    // Nothing asked for a redraw since the last frame, so this one is skipped.
    EXPECT_FALSE(manager->renderFrame());
    clock.advanceSeconds(0.25);
    manager->setNeedsRedraw();
    EXPECT_TRUE(manager->renderFrame());
    // The skipped frame restarted the timing: no delta across the idle time.
    EXPECT_EQ(manager->frameDelta(), 0.0f);
    manager->setContinuousRedraw(true);
    clock.advanceSeconds(0.125);
    EXPECT_TRUE(manager->renderFrame());
    // Two frames drawn in a row: the delta is the time between them.
    EXPECT_NEAR(manager->frameDelta(), 0.125f, 1e-6);

    manager->stop();
    // After stop even an explicit request draws nothing.
    manager->setNeedsRedraw();
    EXPECT_FALSE(manager->renderFrame());
    EXPECT_FALSE(manager->stateManager());
}

TEST_F(YGLRenderManagerFrameTest, ShownFramesAreCountedOverAboutASecond)
{
    FakeClock clock;
    manager->bindContext(context.get());
    manager->setContinuousRedraw(true);
    manager->setShowsFPS(true);
    // Frames every quarter second: five counted when 1.25 s have passed since the first.
    for (int frame = 0; frame <= 6; ++frame) {
        EXPECT_TRUE(manager->renderFrame());
        // The rate stays at 0 until the first count is complete.
        if (frame < 6) EXPECT_EQ(manager->fps(), 0.0f) << frame;
        clock.advanceSeconds(0.25);
    }
    // 5 frames / 1.25 s = 4 a second.
    EXPECT_FLOAT_EQ(manager->fps(), 4.0f);
}

} // namespace

// The colour of an identifier survives the trip through the GL target: the pixel read back names
// the registered object again, for identifiers whose bytes differ in every channel.
TEST_F(YGLRenderManagerFrameTest, APixelDrawnInAnIdentifiersColourNamesItsObject)
{
    YSmartPtr<YGLSceneObject> a = YMake<YGLSceneObject>();
    std::vector<uint32_t> ids;
    manager->allocateColorIds(a.get(), 1, ids);
    ASSERT_EQ(ids, (std::vector<uint32_t>{0xFFFFFE}));
    // Runs the queued work and commits the transactions, so that the lookups below find the object
    // registered.
    pumpPending();
    manager->stepTransactions();
    // Only the first identifier was allocated. The other two must come back as the same number but
    // name no object; with red and blue swapped, 0x030201 would return as 0x010203.
    for (uint32_t id : {0xFFFFFEu, 0x030201u, 0x7F80FFu}) {
        float rgba[4];
        YGLRenderManager::colorForId(id, rgba);
        clear(rgba[0], rgba[1], rgba[2], rgba[3]);
        Pixel pixel = pixelAt(readBack(), 10, 10);
        uint32_t found = 0;
        YObject* object = manager->objectForColorPixel(pixel.data(), found);
        EXPECT_EQ(found, id);
        EXPECT_EQ(pixel[3], 255);
        EXPECT_EQ(object, id == 0xFFFFFEu ? a.get() : nullptr) << std::hex << id;
    }
}
