/*
 * Checks the OpenGL state manager through a fixture that supplies the manager, its context and the
 * platform. Results are judged in two ways: GLCallCounter tells how many calls reached OpenGL, and
 * direct queries or pixels tell what OpenGL then holds. A counter sees only what happens after its
 * construction or last reset, so its place among the set-up lines matters. The vendor test stands
 * apart, as it calls a static function that needs no context.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/GLTestSupport.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLFrameBuffer.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLStateManager.h"
#include "ZoduDideruz/GLToolkit/YGLEffect.h"
#include "ZoduDideruz/GLToolkit/YGLModel.h"

#include <gtest/gtest.h>

using namespace halvane::test;

namespace {

class YGLOpenGLStateManagerTest : public GLFixture {};

TEST_F(YGLOpenGLStateManagerTest, EachGraphicsInterfaceGetsItsOwnBackEndOrNone)
{
    EXPECT_TRUE(YCastPtr<YGLOpenGLStateManager>(states.get()));
    EXPECT_EQ(states->graphicsAPI(), 0);
    EXPECT_EQ(states->context(), context.get());
    // Zero is this back end's number, as checked above. The others, including -1, must give no
    // manager at all rather than fall back to this one.
    for (int32_t api : {1, 2, 3, 4, -1}) {
        YGLContextParams params;
        params.initDefaults();
        params.graphicsAPI = api;
        EXPECT_FALSE(YGLStateManager::create(YGLContext::create(params).get())) << api;
    }
    EXPECT_FALSE(YGLStateManager::create(nullptr));
}

TEST_F(YGLOpenGLStateManagerTest, RepeatedStateCostsNoCall)
{
    GLCallCounter counter;
    states->setBlend(1);
    int first = counter.calls().total;
    // The exact number is left open, since enabling blending and choosing its factors are separate
    // calls. What counts is that the repeat adds nothing to it.
    EXPECT_GE(first, 1);
    states->setBlend(1);
    EXPECT_EQ(counter.calls().total, first);

    // Custom factors only in mode 4; mode 4 after mode 1 keeps blending on without a call.
    states->setBlendFunc(1, 0, 1, 0);
    EXPECT_EQ(counter.calls().blendFuncSeparate, 0);
    counter.reset();
    states->setBlend(4);
    EXPECT_EQ(counter.calls().total, 0);
    // Four different numbers, so that two factors swapped on the way in or out would show in the
    // read-back.
    states->setBlendFunc(2, 3, 1, 5);
    EXPECT_EQ(counter.calls().blendFuncSeparate, 1);
    YGLBlendingScaleFactor f[4];
    states->blendFunc(&f[0], &f[1], &f[2], &f[3]);
    EXPECT_EQ(std::vector<int32_t>(f, f + 4), (std::vector<int32_t>{2, 3, 1, 5}));

    counter.reset();
    for (int i = 0; i < 3; ++i) {
        states->setDepthTest(true);
        states->setDepthMask(false);
        states->setCullFace(true);
        states->setFrontFaceCCW(false);
        states->setScissorTest(true);
        states->setStencilTest(true);
        states->setPolygonOffset(true);
        states->setLineWidth(2.5f);
        states->setViewPort(1, 2, 30, 40, false);
    }
    // One call each (polygon offset: enable and offset), whatever the repetitions.
    EXPECT_EQ(counter.calls().enable, 5);
    EXPECT_EQ(counter.calls().depthMask, 1);
    EXPECT_EQ(counter.calls().frontFace, 1);
    EXPECT_EQ(counter.calls().polygonOffset, 1);
    EXPECT_EQ(counter.calls().lineWidth, 1);
    EXPECT_EQ(counter.calls().viewport, 1);
    int32_t viewport[4];
    states->getViewPort(&viewport[0], &viewport[1], &viewport[2], &viewport[3]);
    EXPECT_EQ(std::vector<int32_t>(viewport, viewport + 4), (std::vector<int32_t>{1, 2, 30, 40}));
}

TEST_F(YGLOpenGLStateManagerTest, AfterInvalidateEverySetterReachesOpenGL)
{
    // These are the same values that are set again after the invalidation. Without it the cache
    // would match and the later setters would make no call, so the counts below would fail.
    states->setDepthMask(true);
    states->setDepthTest(false);
    states->setBlend(0);
    states->invalidateState();
    // Filled with nines so that a getter leaving its outputs untouched could not pass for one that
    // reports zeros.
    int32_t viewport[4] = {9, 9, 9, 9};
    states->getViewPort(&viewport[0], &viewport[1], &viewport[2], &viewport[3]);
    EXPECT_EQ(std::vector<int32_t>(viewport, viewport + 4), (std::vector<int32_t>{0, 0, 0, 0}));
    GLCallCounter counter;
    // The host may have changed any of these behind the cache.
    states->setDepthMask(true);
    states->setDepthTest(false);
    states->setBlend(0);
    states->setViewPort(0, 0, kWidth, kHeight, false);
    EXPECT_EQ(counter.calls().depthMask, 1);
    // One disable is the depth test, the other is blending, which mode 0 switches off.
    EXPECT_EQ(counter.calls().disable, 2);
    EXPECT_EQ(counter.calls().viewport, 1);
    // Starts as the opposite of the expected value, so the query has to have written it.
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_TRUE);
}

TEST_F(YGLOpenGLStateManagerTest, ClearAndScissorMapTheirArguments)
{
    GLCallCounter counter;
    states->clearBuffer(0);
    EXPECT_EQ(counter.calls().total, 0);
    // Bits 1, 2 and 4 together select all three buffers; the extra 8 must not find its way into
    // the mask given to glClear.
    states->clearBuffer(7 | 8);
    EXPECT_EQ(counter.calls().clear, 1);
    EXPECT_EQ(counter.calls().lastClearMask, GLbitfield(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    // Fractions are cut off, not rounded: 10.9 becomes 10 and 30.7 becomes 30.
    states->setScissor(YRect{10.9, 20.2, 30.7, 40.0});
    const GLint* box = counter.calls().scissorBox;
    EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{10, 20, 30, 40}));
    GLint actual[4];
    // The counter shows what was passed to glScissor; this query shows that OpenGL accepted it.
    glGetIntegerv(GL_SCISSOR_BOX, actual);
    EXPECT_EQ(std::vector<GLint>(actual, actual + 4), (std::vector<GLint>{10, 20, 30, 40}));
}

// The scissor in force in OpenGL: its box, or nothing while the test is off.
std::vector<GLint> scissorInForce()
{
    // An empty list is not the same as a box of size zero: with the test off everything is drawn,
    // with a zero-sized box nothing is.
    if (!glIsEnabled(GL_SCISSOR_TEST)) return {};
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    return std::vector<GLint>(box, box + 4);
}

TEST_F(YGLOpenGLStateManagerTest, AFrameClipHoldsTheMainTargetsDrawingInsideItUntilCleared)
{
    using Box = std::vector<GLint>;
    states->setScissorTest(false);
    states->setFrameClip({10, 20, 30, 40});
    EXPECT_EQ(scissorInForce(), (Box{10, 20, 30, 40})) << "the scene's scissor off: the clip alone";
    states->setScissorTest(true);
    states->setScissor(YRect{0, 0, 25, 25});
    // The clip spans x 10 to 40 and y 20 to 60, the scissor 0 to 25 both ways. They share x 10 to
    // 25 and y 20 to 25, hence a box of 15 by 5 at 10, 20.
    EXPECT_EQ(scissorInForce(), (Box{10, 20, 15, 5})) << "within the scene's own scissor";
    states->setScissor(YRect{50, 0, 8, 8});
    // The scissor starts at x 50, past the clip's end at 40, and ends at y 8, before the clip's
    // start at 20. The sizes have to stop at zero, because glScissor rejects negative ones and
    // would leave the earlier box in force.
    EXPECT_EQ(scissorInForce(), (Box{50, 20, 0, 0})) << "a scissor outside the clip leaves nothing";

    // An off-screen target is drawn whole, with the scene's scissor as it asks.
    YSmartPtr<YGLFrameBuffer> buffer = YGLFrameBuffer::create(states.get(), false, false);
    YSmartPtr<YGLTexture> target = states->newRenderTarget(YIntSize{16, 16});
    ASSERT_TRUE(buffer && target);
    ASSERT_EQ(buffer->setTexture(target.get()), 0);
    ASSERT_EQ(states->setFrameBuffer(buffer.get()), 0);
    // The scene's box comes back whole, which shows that the clipped result never replaced the
    // value the scene had set.
    EXPECT_EQ(scissorInForce(), (Box{50, 0, 8, 8}));
    states->setScissorTest(false);
    EXPECT_EQ(scissorInForce(), Box{});
    ASSERT_EQ(states->unbindFrameBuffer(), 0);
    EXPECT_EQ(scissorInForce(), (Box{10, 20, 30, 40})) << "back on the main target, clipped again";

    // Cleared, the scene's own state is in force again, and the cache knows it.
    states->clearFrameClip();
    EXPECT_FALSE(states->hasFrameClip());
    EXPECT_EQ(scissorInForce(), Box{});
    GLCallCounter counter;
    states->setScissorTest(false);
    // The scene last switched its scissor test off, while the off-screen target was bound.
    // Clearing the clip has already brought OpenGL to that state, so asking for it again costs
    // nothing.
    EXPECT_EQ(counter.calls().total, 0);
    states->setScissorTest(true);
    EXPECT_EQ(scissorInForce(), (Box{50, 0, 8, 8}));
}

TEST_F(YGLOpenGLStateManagerTest, BlendStatesComeBackInStackOrder)
{
    states->setBlend(1);
    states->pushBlendState();
    states->setBlend(4);
    states->setBlendFunc(1, 1, 0, 0);
    // The stack now holds mode 1 below and mode 4 with its factors above, so the pops must give 4
    // first and then 1.
    states->pushBlendState();
    states->setBlend(0);
    states->popBlendState();
    EXPECT_EQ(states->blend(), 4);
    GLint source = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    // Factor 1 is GL_ONE, so the custom source factor is in force in OpenGL along with the
    // restored mode.
    EXPECT_EQ(source, GL_ONE);
    states->popBlendState();
    EXPECT_EQ(states->blend(), 1);
    // Both saved states are used up by now. A pop on the empty stack must leave mode 1 as it is.
    states->popBlendState();
    EXPECT_EQ(states->blend(), 1);
}

TEST_F(YGLOpenGLStateManagerTest, OneFrameBufferBindsOnceAndOthersAreRefused)
{
    YSmartPtr<YGLFrameBuffer> buffer = YGLFrameBuffer::create(states.get(), false, false);
    YSmartPtr<YGLTexture> target = states->newRenderTarget(YIntSize{16, 16});
    ASSERT_TRUE(buffer && target);
    ASSERT_EQ(buffer->setTexture(target.get()), 0);
    EXPECT_EQ(states->frameBufferCount(), 1u);
    // Created after the texture is attached, so that only the two setFrameBuffer calls below are
    // counted. The second finds its buffer already current and binds nothing.
    GLCallCounter counter;
    EXPECT_EQ(states->setFrameBuffer(buffer.get()), 0);
    EXPECT_EQ(states->setFrameBuffer(buffer.get()), 0);
    EXPECT_EQ(counter.calls().bindFramebuffer, 1);
    EXPECT_EQ(states->unbindFrameBuffer(), 0);
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // The main target is whatever the platform had bound, which need not be name 0, so the
    // comparison is with the platform's own frame buffer.
    EXPECT_EQ(GLuint(bound), platform->frameBuffer());
    counter.reset();
    // No off-screen buffer is current any more, so asking for none succeeds without a call.
    EXPECT_EQ(states->setFrameBuffer(nullptr), 0);
    EXPECT_EQ(counter.calls().total, 0);

    // A frame buffer that is not OpenGL's: refused, nothing bound, nothing current.
    class Foreign : public YGLFrameBuffer {
    public:
        // Each of these steps reports success, so the refusal below is owed to the buffer's type
        // and not to a failed step.
        YResult init(bool, bool) override { return 0; }
        YResult bindTextureWithRenderBuffer(YGLTexture*) override { return 0; }
        YResult unbindTextureFromRenderBuffer(YGLTexture*) override { return 0; }
    };
    YSmartPtr<Foreign> foreign = YMake<Foreign>();
    EXPECT_EQ(states->setFrameBuffer(foreign.get()), -5);
    EXPECT_EQ(counter.calls().bindFramebuffer, 0);
    EXPECT_FALSE(states->currentFrameBuffer());
}

TEST_F(YGLOpenGLStateManagerTest, AnIncompleteFrameBufferIsNeverDrawnInto)
{
    YSmartPtr<YGLFrameBuffer> buffer = YGLFrameBuffer::create(states.get(), true, false);
    YSmartPtr<YGLTexture> empty = states->newTextureEmpty();
    // The empty texture gives the buffer nothing to draw into, so attaching it fails. The buffer
    // stays incomplete, and setting it is then refused with the same -1.
    EXPECT_EQ(buffer->setTexture(empty.get()), -1);
    EXPECT_EQ(states->setFrameBuffer(buffer.get()), -1);
    EXPECT_FALSE(states->currentFrameBuffer());
    // Proves where drawing goes after the refusal: the green clear must turn up in the main
    // target's pixels.
    clear(0, 1, 0, 1);
    EXPECT_EQ(pixelAt(readBack(), 0, 0), (Pixel{0, 255, 0, 255}));
}

TEST_F(YGLOpenGLStateManagerTest, DepthStorageIsAllocatedOncePerSize)
{
    YSmartPtr<YGLFrameBuffer> buffer = YGLFrameBuffer::create(states.get(), true, false);
    YSmartPtr<YGLTexture> first = states->newRenderTarget(YIntSize{20, 10});
    // Same size as the first, so the depth storage made for that one can serve again. The third
    // differs and forces a second allocation.
    YSmartPtr<YGLTexture> second = states->newRenderTarget(YIntSize{20, 10});
    YSmartPtr<YGLTexture> third = states->newRenderTarget(YIntSize{8, 8});
    GLCallCounter counter;
    EXPECT_EQ(buffer->setTexture(first.get()), 0);
    EXPECT_EQ(buffer->setTexture(second.get()), 0);
    EXPECT_EQ(counter.calls().renderbufferStorage, 1);
    EXPECT_EQ(buffer->setTexture(third.get()), 0);
    EXPECT_EQ(counter.calls().renderbufferStorage, 2);

    // Drawing into it reaches the texture, with a 24-bit depth attachment.
    ASSERT_EQ(states->setFrameBuffer(buffer.get()), 0);
    GLint depthBits = 0;
    // The query looks at the frame buffer bound at the time, so the buffer has to be set before
    // it.
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                          &depthBits);
    EXPECT_EQ(depthBits, 24);
    states->unbindFrameBuffer();
}

TEST(YGLOpenGLStateManagerVendor, OnlyATIOrAMDAsAWordNeedsTheQuirk)
{
    // The refused names include "Corporation" and "Compatibility", which hold "ati" inside a
    // longer word. Among the accepted ones, "(AMD)" is closed by a bracket and "amd" by the end of
    // the string.
    struct Case {
        const char* vendor;
        bool quirk;
    } cases[] = {{"ATI Technologies Inc.", true}, {"Advanced Micro Devices, Inc. (AMD)", true}, {"amd", true},
                 {"NVIDIA Corporation", false}, {"Mesa", false}, {"Intel", false}, {"Compatibility Profile", false},
                 {"Mesa/X.org", false}, {"", false}, {nullptr, false}};
    for (const Case& c : cases)
        EXPECT_EQ(YGLOpenGLStateManager::vendorNeedsUniformQuirk(c.vendor), c.quirk) << (c.vendor ? c.vendor : "null");
}

TEST_F(YGLOpenGLStateManagerTest, LimitsAndExtensionsComeFromOpenGL)
{
    // Mesa is not ATI: the limits stand as OpenGL gives them.
    GLint vertex = 0;
    glGetIntegerv(GL_MAX_VERTEX_UNIFORM_COMPONENTS, &vertex);
    EXPECT_EQ(states->getMaxVertexUniformComponents(), vertex);
    EXPECT_GT(states->getMaxTextureSize().width, 0);
    // OpenGL gives a single texture limit, used for both sides; the viewport limit has a number
    // for each.
    EXPECT_EQ(states->getMaxTextureSize().width, states->getMaxTextureSize().height);
    EXPECT_GT(states->getMaxViewportSize().height, 0);
    EXPECT_TRUE(states->isExtensionSupported(0));
    // Only number 0 is known; any other is refused without asking OpenGL.
    EXPECT_FALSE(states->isExtensionSupported(1));
}

// A model whose reload is counted, failing when told to.
class CountedModel : public YGLModel {
public:
    explicit CountedModel(YResult answer) : answer(answer) {}
    YResult reload() override
    {
        // Counted before answering, so a reload that fails still shows as attempted.
        ++reloads;
        return answer;
    }
    YResult answer;
    int reloads = 0;
};

TEST_F(YGLOpenGLStateManagerTest, ReloadStopsAtTheFirstFailure)
{
    YSmartPtr<CountedModel> good = YMake<CountedModel>(0);
    YSmartPtr<CountedModel> failing = YMake<CountedModel>(-1);
    YSmartPtr<CountedModel> later = YMake<CountedModel>(0);
    // The order of registration matters: the failing model has to sit between the other two for
    // the counts below to show where the reload stopped.
    for (YGLModel* model : {static_cast<YGLModel*>(good.get()), static_cast<YGLModel*>(failing.get()),
                            static_cast<YGLModel*>(later.get())})
        states->registerModel(model);
    EXPECT_EQ(states->modelCount(), 3u);
    // Models and effects (6); a texture that would fail its reload is not asked.
    YSmartPtr<YGLTexture> texture = states->newTextureEmpty();
    // The failing model's own -1 is handed back as the overall result.
    EXPECT_EQ(states->reloadResources(6), -1);
    EXPECT_EQ(good->reloads, 1);
    EXPECT_EQ(failing->reloads, 1);
    EXPECT_EQ(later->reloads, 0);
    for (YGLModel* model : {static_cast<YGLModel*>(good.get()), static_cast<YGLModel*>(failing.get()),
                            static_cast<YGLModel*>(later.get())})
        states->unregisterModel(model);
    // This model has already been taken out. A second removal must change nothing, and the count
    // must stay at 0.
    states->unregisterModel(good.get());
    EXPECT_EQ(states->modelCount(), 0u);
}

TEST_F(YGLOpenGLStateManagerTest, ResourcesLeaveTheRegistriesWhenDestroyed)
{
    {
        YSmartPtr<YGLTexture> texture = states->newTextureEmpty();
        YSmartPtr<YGLFrameBuffer> buffer = YGLFrameBuffer::create(states.get(), false, false);
        EXPECT_EQ(states->textureCount(), 1u);
        EXPECT_EQ(states->frameBufferCount(), 1u);
    }
    // Leaving the inner scope released both resources. The counts can drop to zero only if the
    // registries do not themselves keep the objects alive.
    EXPECT_EQ(states->textureCount(), 0u);
    EXPECT_EQ(states->frameBufferCount(), 0u);
}

} // namespace
