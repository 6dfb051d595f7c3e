/*
 * Rendering into a texture goes through an OpenGL frame buffer owned here together with its depth
 * and stencil storage. init only generates names; storage gets its size when
 * bindTextureWithRenderBuffer attaches a texture, so init has to come first. Losing the context
 * clears the names, and resetting it runs init again with the remembered wishes and reattaches the
 * bound texture.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLFrameBuffer.h"

#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLTexture.h"

#include "RizuDuvadudova/YClassFactory.h"

#include <epoxy/gl.h>

const YClassName YGLOpenGLFrameBuffer::kClassName = "YGLOpenGLFrameBuffer";

void YGLOpenGLFrameBuffer::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YGLFrameBuffer::kClassName, &create, 1);
}

YObject* YGLOpenGLFrameBuffer::create() { return new YGLOpenGLFrameBuffer(); }

YSmartPtr<YGLOpenGLFrameBuffer> YGLOpenGLFrameBuffer::make()
{
    return YSmartPtr<YGLOpenGLFrameBuffer>(new YGLOpenGLFrameBuffer());
}

YGLOpenGLFrameBuffer::~YGLOpenGLFrameBuffer() { cleanup(); }

void* YGLOpenGLFrameBuffer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLFrameBuffer::cast(name);
}

// Zero stands for no object, so a second call, or destroying an object that was never initialised,
// makes no OpenGL call. wantsDepth_ and wantsStencil_ are kept because onResetContext needs them.
void YGLOpenGLFrameBuffer::cleanup()
{
    if (name_) glDeleteFramebuffers(1, &name_);
    if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
    if (stencilBuffer_) glDeleteRenderbuffers(1, &stencilBuffer_);
    name_ = depthBuffer_ = stencilBuffer_ = 0;
    // The zero size makes the next bind of a texture with a real size allocate storage for the new
    // render buffers.
    renderBufferSize_ = YIntSize{0, 0};
    complete_ = false;
}

YResult YGLOpenGLFrameBuffer::onLostContext()
{
    cleanup();
    return kYResultOK;
}

YResult YGLOpenGLFrameBuffer::onResetContext()
{
    init(wantsDepth_, wantsStencil_);
    if (YGLTexture* texture = boundTexture()) return bindTextureWithRenderBuffer(texture);
    return kYResultOK;
}

YResult YGLOpenGLFrameBuffer::init(bool wantsDepth, bool wantsStencil)
{
    wantsDepth_ = wantsDepth;
    wantsStencil_ = wantsStencil;
    glGenFramebuffers(1, &name_);
    if (wantsDepth) glGenRenderbuffers(1, &depthBuffer_);
    // Depth and stencil together share one packed buffer.
    if (wantsStencil && !wantsDepth) glGenRenderbuffers(1, &stencilBuffer_);
    return kYResultOK;
}

void YGLOpenGLFrameBuffer::allocateRenderBuffers(YIntSize size)
{
    // With both wanted, depthBuffer_ also carries the stencil: 24 bits of depth and 8 of stencil
    // at the combined attachment point.
    if (depthBuffer_) {
        GLenum storage = wantsStencil_ ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
        GLenum attachment = wantsStencil_ ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
        glRenderbufferStorage(GL_RENDERBUFFER, storage, GLsizei(size.width), GLsizei(size.height));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, depthBuffer_);
    } else if (stencilBuffer_) {
        glBindRenderbuffer(GL_RENDERBUFFER, stencilBuffer_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, GLsizei(size.width), GLsizei(size.height));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencilBuffer_);
    }
    renderBufferSize_ = size;
}

YResult YGLOpenGLFrameBuffer::bindTextureWithRenderBuffer(YGLTexture* texture)
{
    YGLOpenGLTexture* glTexture = YCastPtr<YGLOpenGLTexture>(texture);
    // name_ is 0 before init and after cleanup, and binding 0 would select the default frame
    // buffer.
    if (!glTexture || !name_) return kYResultInvalidArguments;
    // The caller's bindings are put back at the end, so its later drawing is not redirected into
    // this texture.
    GLint savedFrameBuffer = 0, savedRenderBuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &savedFrameBuffer);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &savedRenderBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, name_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, glTexture->name(), 0);
    // Attachments stay with the frame buffer object, so swapping one 256 by 256 texture for
    // another keeps the render buffers, while a 512 by 256 one reallocates them.
    if (!(glTexture->size() == renderBufferSize_)) allocateRenderBuffers(glTexture->size());
    complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(savedFrameBuffer));
    glBindRenderbuffer(GL_RENDERBUFFER, GLuint(savedRenderBuffer));
    return complete_ ? kYResultOK : kYResultFail;
}
