/*
 * Makes a desktop OpenGL context on a display shared by the whole process and gives it a frame
 * buffer of its own to draw into. create builds the context, then takes the lock to make the main
 * target. Work on the context happens between lock and unlock, which hold the mutex and make the
 * context current on the calling thread. The depth counter lets locks nest, so resize can be
 * called with or without the lock already held.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/Platform/Linux/YGLEGLContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <mutex>

const YClassName YGLEGLContext::kClassName = "YGLEGLContext";

namespace {

// The surfaceless display, initialised once and never terminated: terminating would end every
// other context of the process on it.
EGLDisplay surfacelessDisplay(std::string* error)
{
    // The outcome of the first call is kept for the life of the process. A failure is not tried
    // again: later calls find the display still unset and report the same stored reason.
    static EGLDisplay display = EGL_NO_DISPLAY;
    static std::string failure;
    static std::once_flag once;
    std::call_once(once, [] {
        if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
            failure = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
            return;
        }
        EGLDisplay candidate = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (candidate == EGL_NO_DISPLAY || !eglInitialize(candidate, &major, &minor)) {
            failure = "the surfaceless EGL display does not initialise";
            return;
        }
        // Stored only after eglInitialize succeeded, so a display that is not EGL_NO_DISPLAY is
        // ready to use.
        display = candidate;
    });
    if (display == EGL_NO_DISPLAY && error) *error = failure;
    return display;
}

} // namespace

YSmartPtr<YGLEGLContext> YGLEGLContext::create(int32_t width, int32_t height, std::string* error, bool depthStencil)
{
    if (width <= 0 || height <= 0) {
        if (error) *error = "the main target needs a size";
        return nullptr;
    }
    EGLDisplay display = surfacelessDisplay(error);
    if (display == EGL_NO_DISPLAY) return nullptr;
    // EGL's default API on a thread is OpenGL ES, so desktop OpenGL must be bound before
    // eglCreateContext, or the profile attributes below would not apply.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        if (error) *error = "EGL does not offer desktop OpenGL";
        return nullptr;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    // No config is needed because the context is never paired with an EGL surface; it draws into
    // the frame buffer made below. It shares no objects with another context.
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        if (error) *error = "EGL makes no OpenGL compatibility context (error " + std::to_string(eglGetError()) + ")";
        return nullptr;
    }
    YSmartPtr<YGLEGLContext> object(new YGLEGLContext());
    object->display_ = display;
    object->context_ = context;
    object->depthStencil_ = depthStencil;
    object->width_ = width;
    object->height_ = height;
    // Declared after object, so on the failure path the guard unlocks before the last reference
    // goes and the destructor runs. On success the caller receives a context that is not current
    // and must lock it.
    std::lock_guard<YGLEGLContext> lock(*object);
    if (!object->makeMainTarget()) {
        if (error) *error = "the off-screen main target is incomplete";
        return nullptr;
    }
    return object;
}

YGLEGLContext::~YGLEGLContext()
{
    if (!context_) return;
    // The GL names can only be deleted with their context current, so the destructor takes the
    // lock first.
    lock();
    if (frameBuffer_) glDeleteFramebuffers(1, &frameBuffer_);
    if (colour_) glDeleteTextures(1, &colour_);
    if (depthStencilBuffer_) glDeleteRenderbuffers(1, &depthStencilBuffer_);
    // Released before it is destroyed, since EGL puts off destroying a context that is still
    // current. The mutex is then unlocked directly, because unlock() would make one more EGL call
    // for a context already gone.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    depth_ = 0;
    mutex_.unlock();
}

void* YGLEGLContext::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLPlatformGLContext::cast(name);
}

// The colour texture's storage follows the BGRA hint of its first allocation (an unsized
// internal format), as a window system's back buffer is stored; renderers draw into that
// order as they draw into a window.
void YGLEGLContext::allocateTarget(int32_t width, int32_t height)
{
    // The caller's texture and renderbuffer bindings are put back afterwards, so a resize in the
    // middle of drawing leaves them unchanged. The storage is replaced under the same names, so
    // the frame buffer's attachments stay valid.
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    if (!depthStencilBuffer_) return;
    GLint renderBuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencilBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, GLuint(renderBuffer));
}

bool YGLEGLContext::makeMainTarget()
{
    glGenTextures(1, &colour_);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (depthStencil_) glGenRenderbuffers(1, &depthStencilBuffer_);
    allocateTarget(width_, height_);
    glGenFramebuffers(1, &frameBuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    if (depthStencilBuffer_)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencilBuffer_);
    // A context first made current without a surface starts with an empty viewport, so it is set
    // to the target's size here. The frame buffer stays bound as part of the context's state and
    // is bound again whenever the context is made current.
    glViewport(0, 0, width_, height_);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

bool YGLEGLContext::resize(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) return false;
    GLint largest = 0;
    // Taken before the size query, which needs a current context.
    std::lock_guard<YGLEGLContext> lock(*this);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (width > largest || height > largest) return false;
    // The same size returns early and so keeps the target's content.
    if (width == width_ && height == height_) return true;
    allocateTarget(width, height);
    width_ = width;
    height_ = height;
    return true;
}

void YGLEGLContext::lock()
{
    mutex_.lock();
    // Only the outermost lock may switch contexts, and it skips the call if this one is current
    // already. depth_ is read and changed only while the mutex is held.
    if (depth_++ == 0 && eglGetCurrentContext() != context_)
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
}

void YGLEGLContext::unlock()
{
    // The outermost unlock releases the context, so that another thread can take it next.
    if (--depth_ == 0) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    mutex_.unlock();
}
