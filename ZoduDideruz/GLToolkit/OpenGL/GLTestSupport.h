#pragma once
// What the OpenGL back end's tests share.
//
// GLFixture: a real OpenGL context in the test process (Mesa's llvmpipe through EGL without a
// display, rendering on the calling thread), locked for the whole test, a graphics context over
// it and the state manager the class factory makes for it. When no context can be made the
// fixture fails and prints what `eglinfo` reports about the machine.
//
// GLCallCounter: while it lives, the OpenGL entry points below count their calls (and the
// arguments of a few); each forwards to the real function. libepoxy dispatches through one
// pointer per function, so the counter swaps those pointers and puts them back.

#include "ZoduDideruz/GLToolkit/OpenGL/Platform/Linux/YGLEGLContext.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOSXOpenGLContext.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLShadersCreator.h"
#include "ZoduDideruz/GLToolkit/YGLEffect.h"
#include "ZoduDideruz/GLToolkit/YGLModel.h"
#include "ZoduDideruz/GLToolkit/YGLProgram.h"
#include "ZoduDideruz/GLToolkit/YGLShaderRepo.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"
#include "ZoduDideruz/GLToolkit/YGLVertexBuffer.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "Tests/Support/ExternalCommand.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace halvane::test {

// Before Mesa starts: software rendering on the calling thread, no shader cache on disk.
inline void prepareMesaEnvironment()
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("LP_NUM_THREADS", "0", 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    setenv("EGL_PLATFORM", "surfaceless", 1);
}

inline std::string eglInfoReport()
{
    std::string text;
    if (FILE* pipe = popen("eglinfo -B 2>&1", "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
        pclose(pipe);
    }
    return text.empty() ? "(eglinfo printed nothing; is mesa-utils installed?)" : text;
}

// A llvmpipe context of the size (with depth and stencil unless asked without), locked on the
// calling thread, with the graphics context over it; both null (and the reason in error, with
// what eglinfo reports) when none can be made.
struct LockedGLContext {
    YSmartPtr<YGLEGLContext> platform;
    YSmartPtr<YGLOSXOpenGLContext> context;
};

inline LockedGLContext makeLockedGLContext(int32_t width, int32_t height, std::string* error,
                                           bool depthStencil = true)
{
    prepareMesaEnvironment();
    LockedGLContext made;
    made.platform = YGLEGLContext::create(width, height, error, depthStencil);
    if (!made.platform) {
        if (error) *error += "\n" + eglInfoReport();
        return made;
    }
    made.platform->lock();
    YGLContextParams params;
    params.initDefaults();
    made.context = YGLOSXOpenGLContext::create(params, made.platform.get());
    return made;
}

// One RGBA pixel as read back.
using Pixel = std::array<uint8_t, 4>;

class GLFixture : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 64;
    static constexpr int32_t kHeight = 48;

    void SetUp() override
    {
        prepareMesaEnvironment();
        std::string error;
        platform = YGLEGLContext::create(kWidth, kHeight, &error);
        ASSERT_TRUE(platform) << "no OpenGL context: " << error << "\n" << eglInfoReport();
        platform->lock();
        YGLContextParams params;
        params.initDefaults();
        context = YGLOSXOpenGLContext::create(params, platform.get());
        states = YGLStateManager::create(context.get());
        ASSERT_TRUE(states);
        states->setViewPort(0, 0, kWidth, kHeight, false);
    }
    void TearDown() override
    {
        if (states) states->cleanup();
        repo = nullptr;
        states = nullptr;
        context = nullptr;
        if (platform) platform->unlock();
        platform = nullptr;
    }

    // The main target, rows from the bottom.
    std::vector<uint8_t> readBack(int32_t width = kWidth, int32_t height = kHeight)
    {
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        states->readPixels(0, 0, width, height, pixels.data(), 0);
        return pixels;
    }
    Pixel pixelAt(const std::vector<uint8_t>& pixels, int32_t x, int32_t y, int32_t width = kWidth)
    {
        const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    void clear(float r = 0, float g = 0, float b = 0, float a = 0)
    {
        states->setClearColor(r, g, b, a);
        states->clearBuffer(7);
    }

    // A standard effect of the OpenGL back end, prepared.
    YSmartPtr<YGLEffect> standardEffect(int32_t key)
    {
        if (!repo) {
            repo = YMake<YGLShaderRepo>();
            YSmartPtr<YGLShaderCreator> creator = YCast<YGLShaderCreator>(
                YClassFactory::sharedFactory()->createInstance(true, YGLOpenGLShadersCreator::kClassName).get());
            creator->createShaders(repo.get());
        }
        YSmartPtr<YGLEffect> effect = repo->effectForKey(key);
        EXPECT_TRUE(effect && effect->attach(states.get())) << "effect " << key;
        return effect;
    }
    // Draws the model with the effect (its uniforms already set), triangles or a strip.
    void drawModel(YGLModel* model, YGLEffect* effect, YGLPolygonType type)
    {
        ASSERT_TRUE(model->attach(states.get()));
        effect->program()->activate();
        model->vertexBuffer()->bind();
        model->vertexBuffer()->connectToEffect(effect, 0);
        model->vertexBuffer()->draw(type);
        effect->program()->deactivate();
    }
    // The whole viewport in clip space, with texture coordinates 0 to 1, for effects 2 and 3.
    YSmartPtr<YGLModel> texturedQuad()
    {
        const float vertices[] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, -1, 1, 0, 0, 1, 1, 1, 0, 1, 1};
        const uint32_t indices[] = {0, 1, 2, 3};
        YGLModelSettings settings;
        settings.floatsPerVertex = 5;
        settings.componentCounts[YGLModelSettings::kVertex] = 3;
        settings.componentCounts[YGLModelSettings::kTexCoord] = 2;
        return YGLModel::createWithData(vertices, 20, indices, 4, false, settings);
    }
    // Draws the texture over a viewport of its own size with effect 2 (alpha 1, no blending):
    // with point sampling every pixel shows one texel, rows from the bottom as uploaded.
    std::vector<uint8_t> drawTexture(YGLTexture* texture)
    {
        YIntSize size = texture->size();
        states->setViewPort(0, 0, int32_t(size.width), int32_t(size.height), false);
        states->setBlend(0);
        clear();
        YSmartPtr<YGLEffect> effect = standardEffect(2);
        effect->program()->activate();
        YGLMatrix4 identity;
        effect->setMVPMatrix(identity.m);
        effect->setAlpha(1);
        effect->setMapTexture(texture, 0);
        YSmartPtr<YGLModel> quad = texturedQuad();
        drawModel(quad.get(), effect.get(), 6);
        return readBack(int32_t(size.width), int32_t(size.height));
    }

    YSmartPtr<YGLEGLContext> platform;
    YSmartPtr<YGLOSXOpenGLContext> context;
    YSmartPtr<YGLShaderRepo> repo;
    YSmartPtr<YGLStateManager> states;
};

// Writes RGBA pixels read back from a target (rows from the bottom) as a PNG for a person to look
// at, through PIL: into $HALVANE_TEST_PICTURES when set, else "test-pictures" below the working
// folder (the build folder under ctest). Answers the path, empty when it could not be written.
inline std::string writeReadBack(const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                                 const std::string& name)
{
    const char* folder = std::getenv("HALVANE_TEST_PICTURES");
    std::string directory = folder && *folder ? folder : "test-pictures";
    std::string path = directory + "/" + name + ".png";
    std::string header = path + "\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    std::vector<uint8_t> input(header.begin(), header.end());
    input.insert(input.end(), pixels.begin(), pixels.end());
    static const char* const kWrite = R"(
import os, sys
from PIL import Image
data = open(sys.argv[1], "rb").read()
path, size, pixels = data.split(b"\n", 2)
width, height = map(int, size.split())
os.makedirs(os.path.dirname(path.decode()) or ".", exist_ok=True)
Image.frombytes("RGBA", (width, height), pixels).transpose(Image.FLIP_TOP_BOTTOM).save(path.decode())
print("ok")
)";
    if (trimmed(runPython(kWrite, input)) != "ok") return {};
    testing::Test::RecordProperty("picture-" + name, path);
    return path;
}

// --- Call counting.

struct GLCalls {
    int total = 0;
    int enable = 0, disable = 0, blendFunc = 0, blendFuncSeparate = 0, clear = 0, scissor = 0, bindFramebuffer = 0,
        renderbufferStorage = 0, depthMask = 0, viewport = 0, lineWidth = 0, frontFace = 0, polygonOffset = 0,
        disableVertexAttribArray = 0, vertexAttribPointer = 0, deleteProgram = 0, createProgram = 0,
        texImage2D = 0, texSubImage2D = 0;
    GLbitfield lastClearMask = 0;
    GLint scissorBox[4] = {0, 0, 0, 0};
    std::vector<GLuint> disabledArrays;
    // location, stride, byte offset of each attribute pointer.
    struct Pointer {
        GLuint location;
        GLsizei stride;
        uintptr_t offset;
    };
    std::vector<Pointer> pointers;
};

inline GLCalls& glCalls()
{
    static GLCalls calls;
    return calls;
}

#define HALVANE_GL_SHIM(name, Type, params, args, count)                                                     \
    inline Type& real_##name()                                                                               \
    {                                                                                                        \
        static Type pointer = nullptr;                                                                       \
        return pointer;                                                                                      \
    }                                                                                                        \
    inline void GLAPIENTRY shim_##name params                                                                \
    {                                                                                                        \
        ++glCalls().total;                                                                                   \
        count;                                                                                               \
        real_##name() args;                                                                                  \
    }

HALVANE_GL_SHIM(glEnable, PFNGLENABLEPROC, (GLenum c), (c), ++glCalls().enable)
HALVANE_GL_SHIM(glDisable, PFNGLDISABLEPROC, (GLenum c), (c), ++glCalls().disable)
HALVANE_GL_SHIM(glBlendFunc, PFNGLBLENDFUNCPROC, (GLenum s, GLenum d), (s, d), ++glCalls().blendFunc)
HALVANE_GL_SHIM(glBlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC, (GLenum a, GLenum b, GLenum c, GLenum d),
                (a, b, c, d), ++glCalls().blendFuncSeparate)
HALVANE_GL_SHIM(glClear, PFNGLCLEARPROC, (GLbitfield m), (m), (++glCalls().clear, glCalls().lastClearMask = m))
HALVANE_GL_SHIM(glScissor, PFNGLSCISSORPROC, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h),
                (++glCalls().scissor, glCalls().scissorBox[0] = x, glCalls().scissorBox[1] = y,
                 glCalls().scissorBox[2] = w, glCalls().scissorBox[3] = h))
HALVANE_GL_SHIM(glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC, (GLenum t, GLuint n), (t, n),
                ++glCalls().bindFramebuffer)
HALVANE_GL_SHIM(glRenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC, (GLenum t, GLenum f, GLsizei w, GLsizei h),
                (t, f, w, h), ++glCalls().renderbufferStorage)
HALVANE_GL_SHIM(glDepthMask, PFNGLDEPTHMASKPROC, (GLboolean f), (f), ++glCalls().depthMask)
HALVANE_GL_SHIM(glViewport, PFNGLVIEWPORTPROC, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h),
                ++glCalls().viewport)
HALVANE_GL_SHIM(glLineWidth, PFNGLLINEWIDTHPROC, (GLfloat w), (w), ++glCalls().lineWidth)
HALVANE_GL_SHIM(glFrontFace, PFNGLFRONTFACEPROC, (GLenum m), (m), ++glCalls().frontFace)
HALVANE_GL_SHIM(glPolygonOffset, PFNGLPOLYGONOFFSETPROC, (GLfloat f, GLfloat u), (f, u), ++glCalls().polygonOffset)
HALVANE_GL_SHIM(glDisableVertexAttribArray, PFNGLDISABLEVERTEXATTRIBARRAYPROC, (GLuint i), (i),
                (++glCalls().disableVertexAttribArray, glCalls().disabledArrays.push_back(i)))
HALVANE_GL_SHIM(glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC,
                (GLuint i, GLint n, GLenum t, GLboolean z, GLsizei s, const void* p), (i, n, t, z, s, p),
                (++glCalls().vertexAttribPointer,
                 glCalls().pointers.push_back({i, s, reinterpret_cast<uintptr_t>(p)})))
HALVANE_GL_SHIM(glDeleteProgram, PFNGLDELETEPROGRAMPROC, (GLuint p), (p), ++glCalls().deleteProgram)
HALVANE_GL_SHIM(glTexImage2D, PFNGLTEXIMAGE2DPROC,
                (GLenum t, GLint l, GLint i, GLsizei w, GLsizei h, GLint b, GLenum f, GLenum y, const void* d),
                (t, l, i, w, h, b, f, y, d), ++glCalls().texImage2D)
HALVANE_GL_SHIM(glTexSubImage2D, PFNGLTEXSUBIMAGE2DPROC,
                (GLenum t, GLint l, GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum p, const void* d),
                (t, l, x, y, w, h, f, p, d), ++glCalls().texSubImage2D)

#undef HALVANE_GL_SHIM

class GLCallCounter {
public:
    GLCallCounter()
    {
        glCalls() = GLCalls();
        swap("glEnable", epoxy_glEnable, real_glEnable(), shim_glEnable);
        swap("glDisable", epoxy_glDisable, real_glDisable(), shim_glDisable);
        swap("glBlendFunc", epoxy_glBlendFunc, real_glBlendFunc(), shim_glBlendFunc);
        swap("glBlendFuncSeparate", epoxy_glBlendFuncSeparate, real_glBlendFuncSeparate(), shim_glBlendFuncSeparate);
        swap("glClear", epoxy_glClear, real_glClear(), shim_glClear);
        swap("glScissor", epoxy_glScissor, real_glScissor(), shim_glScissor);
        swap("glBindFramebuffer", epoxy_glBindFramebuffer, real_glBindFramebuffer(), shim_glBindFramebuffer);
        swap("glRenderbufferStorage", epoxy_glRenderbufferStorage, real_glRenderbufferStorage(),
             shim_glRenderbufferStorage);
        swap("glDepthMask", epoxy_glDepthMask, real_glDepthMask(), shim_glDepthMask);
        swap("glViewport", epoxy_glViewport, real_glViewport(), shim_glViewport);
        swap("glLineWidth", epoxy_glLineWidth, real_glLineWidth(), shim_glLineWidth);
        swap("glFrontFace", epoxy_glFrontFace, real_glFrontFace(), shim_glFrontFace);
        swap("glPolygonOffset", epoxy_glPolygonOffset, real_glPolygonOffset(), shim_glPolygonOffset);
        swap("glDisableVertexAttribArray", epoxy_glDisableVertexAttribArray, real_glDisableVertexAttribArray(),
             shim_glDisableVertexAttribArray);
        swap("glVertexAttribPointer", epoxy_glVertexAttribPointer, real_glVertexAttribPointer(),
             shim_glVertexAttribPointer);
        swap("glDeleteProgram", epoxy_glDeleteProgram, real_glDeleteProgram(), shim_glDeleteProgram);
        swap("glTexImage2D", epoxy_glTexImage2D, real_glTexImage2D(), shim_glTexImage2D);
        swap("glTexSubImage2D", epoxy_glTexSubImage2D, real_glTexSubImage2D(), shim_glTexSubImage2D);
    }
    ~GLCallCounter()
    {
        for (auto& restore : restores_) restore();
    }
    GLCallCounter(const GLCallCounter&) = delete;
    GLCallCounter& operator=(const GLCallCounter&) = delete;

    const GLCalls& calls() const { return glCalls(); }
    void reset() { glCalls() = GLCalls(); }

private:
    template <class P> void swap(const char* name, P& dispatch, P& real, P shim)
    {
        // The real entry point, not libepoxy's resolver (which would overwrite the shim).
        real = reinterpret_cast<P>(eglGetProcAddress(name));
        ASSERT_NE(real, nullptr) << name;
        P saved = dispatch;
        dispatch = shim;
        restores_.push_back([&dispatch, saved] { dispatch = saved; });
    }
    std::vector<std::function<void()>> restores_;
};

} // namespace halvane::test
