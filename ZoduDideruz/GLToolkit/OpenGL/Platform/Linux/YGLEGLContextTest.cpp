/*
 * Checks the surfaceless context through the shared fixture: its profile and main target, its
 * nested locking and hand-over between threads, and the refusals of the two create functions. The
 * fixture enters each test with the context locked once.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/GLTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace halvane::test;

namespace {

class YGLEGLContextTest : public GLFixture {};

TEST_F(YGLEGLContextTest, TheContextIsDesktopCompatibilityOpenGLOnItsOwnTarget)
{
    EXPECT_EQ(eglGetCurrentContext(), platform->nativeContext());
    EXPECT_EQ(context->cglContext(), platform->nativeContext());
    EXPECT_EQ(context->params().graphicsAPI, 0);
    GLint mask = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    // A mask of 0 is accepted too, as a context without profiles reports none.
    EXPECT_TRUE(mask == 0 || (mask & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT)) << mask;
    EXPECT_NE(std::string(reinterpret_cast<const char*>(glGetString(GL_RENDERER))).find("llvmpipe"), std::string::npos);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), platform->frameBuffer());
    clear(1, 0, 0, 1);
    // The far corner shows that the clear reached the target's full size.
    EXPECT_EQ(pixelAt(readBack(), kWidth - 1, kHeight - 1), (Pixel{255, 0, 0, 255}));
}

TEST_F(YGLEGLContextTest, LocksNestAndTheOutermostUnlockReleasesTheContext)
{
    // The count goes from 1 to 2 and back to 1, so the context is still current; the next unlock
    // brings it to 0.
    context->lock();
    context->unlock();
    EXPECT_EQ(eglGetCurrentContext(), platform->nativeContext());
    context->unlock();
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);

    // Another thread takes it, draws and gives it back.
    std::thread other([&] {
        context->lock();
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        context->unlock();
    });
    other.join();
    // Restores the single lock the test began with, and readBack needs the context current.
    context->lock();
    EXPECT_EQ(pixelAt(readBack(), 0, 0), (Pixel{0, 0, 255, 255}));
}

TEST(YGLEGLContext, WithoutASizeOrAPlatformContextThereIsNoObject)
{
    prepareMesaEnvironment();
    std::string error;
    EXPECT_FALSE(YGLEGLContext::create(0, 10, &error));
    EXPECT_EQ(error, "the main target needs a size");
    YGLContextParams params;
    params.initDefaults();
    EXPECT_FALSE(YGLOSXOpenGLContext::create(params, nullptr));
}

} // namespace
