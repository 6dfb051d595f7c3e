/*
 * Turns the toolkit's state settings, limit queries and resource requests into OpenGL calls. The
 * private apply methods are reached through the base class, whose setters skip values its cache
 * already holds, while the setters for clear colour and stencil go straight to OpenGL on each
 * call. Binding the first off-screen frame buffer records the host's bindings, and
 * bindMainFrameBuffer puts them back. invalidateState forgets those names together with the custom
 * blend factors and the remembered driver answers.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLStateManager.h"

#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLFrameBuffer.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLProgram.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLTexture.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLVertexBuffer.h"

#include "RizuDuvadudova/YClassFactory.h"

#include <epoxy/gl.h>

#include <cctype>
#include <string>

const YClassName YGLOpenGLStateManager::kClassName = "YGLOpenGLStateManager";

namespace {

void enable(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

// Table position is the mapping, so the order of entries must stay: 2 gives GL_SRC_ALPHA, 5 gives
// GL_ONE_MINUS_DST_ALPHA. Numbers outside 0 to 5 give GL_ZERO, which drops that term from the
// blend.
GLenum scaleFactor(YGLBlendingScaleFactor factor)
{
    static const GLenum kFactors[] = {GL_ZERO, GL_ONE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA,
                                      GL_ONE_MINUS_DST_ALPHA};
    return factor >= 0 && factor <= 5 ? kFactors[factor] : GL_ZERO;
}

GLenum compareFunction(int32_t function)
{
    static const GLenum kFunctions[] = {GL_NEVER, GL_LESS, GL_LEQUAL, GL_GREATER, GL_GEQUAL, GL_EQUAL, GL_NOTEQUAL,
                                        GL_ALWAYS};
    // Zero is no comparison OpenGL knows, so glStencilFunc rejects it and keeps the function it
    // had.
    return function >= 0 && function <= 7 ? kFunctions[function] : 0;
}

GLenum changeFunction(int32_t function)
{
    static const GLenum kFunctions[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_INCR_WRAP, GL_DECR, GL_DECR_WRAP,
                                        GL_INVERT};
    return function >= 0 && function <= 7 ? kFunctions[function] : GL_ZERO;
}

int32_t integerOf(GLenum name)
{
    // Stays 0 when OpenGL rejects the name, since a failed query writes nothing;
    // isExtensionSupported relies on this.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

} // namespace

void YGLOpenGLStateManager::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YGLStateManager::kClassName, &create, 1);
}

YObject* YGLOpenGLStateManager::create() { return new YGLOpenGLStateManager(); }

void* YGLOpenGLStateManager::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLStateManager::cast(name);
}

void YGLOpenGLStateManager::setContext(YGLContext* context) { YGLStateManager::setContext(context); }

YResult YGLOpenGLStateManager::bindFrameBuffer(YGLFrameBuffer* frameBuffer)
{
    YGLOpenGLFrameBuffer* buffer = YCastPtr<YGLOpenGLFrameBuffer>(frameBuffer);
    if (!buffer) return kYResultInvalidArguments;
    // Both checks come before anything is saved or bound, so a refusal leaves the current target
    // in place.
    if (!buffer->isComplete()) return kYResultFail;
    // Saved at the first binding only: when a second off-screen buffer follows, the binding read
    // here would be the first buffer's and the host's target would be lost. Zero could not mark
    // "nothing saved", because it names the default frame buffer.
    if (savedFrameBuffer_ == -1) {
        savedFrameBuffer_ = integerOf(GL_FRAMEBUFFER_BINDING);
        savedRenderBuffer_ = integerOf(GL_RENDERBUFFER_BINDING);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, buffer->name());
    return kYResultOK;
}

YResult YGLOpenGLStateManager::bindMainFrameBuffer()
{
    // Nothing was saved when no off-screen target was bound: the host's target is still bound.
    if (savedFrameBuffer_ == -1) return kYResultOK;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(savedFrameBuffer_));
    glBindRenderbuffer(GL_RENDERBUFFER, GLuint(savedRenderBuffer_));
    return kYResultOK;
}

void YGLOpenGLStateManager::invalidateState()
{
    YGLStateManager::invalidateState();
    // The next bindFrameBuffer reads both names afresh, so the host's target has to be bound at
    // that moment.
    savedFrameBuffer_ = -1;
    savedRenderBuffer_ = -1;
    for (YGLBlendingScaleFactor& factor : blendFactors_) factor = 0;
    derivatives_ = 0;
    vendorQuirk_ = false;
    vendorTested_ = false;
}


void YGLOpenGLStateManager::setClearColor(float r, float g, float b, float a) { glClearColor(r, g, b, a); }

void YGLOpenGLStateManager::clearBuffer(uint32_t mask)
{
    GLbitfield bits = 0;
    if (mask & kClearColor) bits |= GL_COLOR_BUFFER_BIT;
    if (mask & kClearDepth) bits |= GL_DEPTH_BUFFER_BIT;
    if (mask & kClearStencil) bits |= GL_STENCIL_BUFFER_BIT;
    // Mask bits outside the three flags are dropped. The clear itself is still limited by the
    // scissor box and the depth and stencil write masks.
    if (bits) glClear(bits);
}

void YGLOpenGLStateManager::applyDepthTest(bool on) { enable(GL_DEPTH_TEST, on); }

void YGLOpenGLStateManager::applyDepthMask(bool on) { glDepthMask(on ? GL_TRUE : GL_FALSE); }

void YGLOpenGLStateManager::applyViewPort(int32_t x, int32_t y, int32_t width, int32_t height, bool)
{
    glViewport(x, y, width, height);
}

void YGLOpenGLStateManager::readPixels(int32_t x, int32_t y, int32_t width, int32_t height, void* destination,
                                       int32_t)
{
    if (!destination || width <= 0 || height <= 0) return;
    // Pack settings belong to the context and a host may have changed them, so they are set before
    // each read. Rows then follow without gaps, lowest first, at four bytes a pixel: 10 by 5
    // pixels need 200 bytes at destination.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, destination);
}

void YGLOpenGLStateManager::applyLineWidth(float width) { glLineWidth(width); }

void YGLOpenGLStateManager::applyBlend(YGLBlendingMode mode)
{
    // An unknown mode is remembered (the base stores it) but changes nothing.
    if (mode < 0 || mode > 4) return;
    if (mode == 0) {
        glDisable(GL_BLEND);
        return;
    }
    // Blending was off or its state unknown: switching it on is needed in every other mode.
    int64_t previous = cachedState().blendMode;
    // Works only while the cache still holds the outgoing mode, so the base must store the new one
    // afterwards. From 1 to 4 nothing is called; a remembered unknown mode such as 7 enables
    // blending again.
    if (previous <= 0 || previous > 4) glEnable(GL_BLEND);
    // Mode 1 expects straight alpha, mode 2 colours already multiplied by alpha, and mode 3
    // overwrites the target. Mode 4 sets no factors here: the previous ones stay until
    // setBlendFunc.
    if (mode == 1) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (mode == 2) glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (mode == 3) glBlendFunc(GL_ONE, GL_ZERO);
}

void YGLOpenGLStateManager::blendFunc(YGLBlendingScaleFactor* srcColor, YGLBlendingScaleFactor* dstColor,
                                      YGLBlendingScaleFactor* srcAlpha, YGLBlendingScaleFactor* dstAlpha) const
{
    if (srcColor) *srcColor = blendFactors_[0];
    if (dstColor) *dstColor = blendFactors_[1];
    if (srcAlpha) *srcAlpha = blendFactors_[2];
    if (dstAlpha) *dstAlpha = blendFactors_[3];
}

void YGLOpenGLStateManager::setBlendFunc(YGLBlendingScaleFactor srcColor, YGLBlendingScaleFactor dstColor,
                                         YGLBlendingScaleFactor srcAlpha, YGLBlendingScaleFactor dstAlpha)
{
    // Outside mode 4 the factors are dropped, not kept for later, so the mode has to be set first.
    if (blend() != 4) return;
    blendFactors_[0] = srcColor;
    blendFactors_[1] = dstColor;
    blendFactors_[2] = srcAlpha;
    blendFactors_[3] = dstAlpha;
    glBlendFuncSeparate(scaleFactor(srcColor), scaleFactor(dstColor), scaleFactor(srcAlpha), scaleFactor(dstAlpha));
}

void YGLOpenGLStateManager::applyCullFace(bool on) { enable(GL_CULL_FACE, on); }

void YGLOpenGLStateManager::applyFrontFaceCCW(bool on) { glFrontFace(on ? GL_CCW : GL_CW); }

bool YGLOpenGLStateManager::vendorNeedsUniformQuirk(const char* vendor)
{
    if (!vendor) return false;
    std::string word;
    // The terminating zero must pass through the body too: it closes the last word, so "amd" alone
    // is found before the loop returns false.
    for (const char* c = vendor;; ++c) {
        if (*c && std::isalnum(static_cast<unsigned char>(*c))) {
            word += char(std::tolower(static_cast<unsigned char>(*c)));
            continue;
        }
        // Whole words are compared, so the "ati" inside "Corporation" does not count.
        if (word == "ati" || word == "amd") return true;
        word.clear();
        if (!*c) return false;
    }
}

bool YGLOpenGLStateManager::uniformQuirk()
{
    if (!vendorTested_) {
        vendorQuirk_ = vendorNeedsUniformQuirk(reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
        vendorTested_ = true;
    }
    return vendorQuirk_;
}

int32_t YGLOpenGLStateManager::getMaxVertexUniformComponents()
{
    int32_t value = integerOf(GL_MAX_VERTEX_UNIFORM_COMPONENTS);
    // On a driver with the quirk, 4096 components are reported as 1024.
    return uniformQuirk() ? value / 4 : value;
}

int32_t YGLOpenGLStateManager::getMaxFragmentUniformComponents()
{
    int32_t value = integerOf(GL_MAX_FRAGMENT_UNIFORM_COMPONENTS);
    return uniformQuirk() ? value / 4 : value;
}

YIntSize YGLOpenGLStateManager::getMaxTextureSize() const
{
    int32_t size = integerOf(GL_MAX_TEXTURE_SIZE);
    return YIntSize{size, size};
}

YIntSize YGLOpenGLStateManager::getMaxViewportSize() const
{
    // OpenGL writes two numbers for this limit, so integerOf, with room for one, cannot fetch it.
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    return YIntSize{dims[0], dims[1]};
}

bool YGLOpenGLStateManager::isExtensionSupported(int32_t extension)
{
    if (extension != 0) return false;
    // A supported hint holds a non-zero enumerant. Storing -1 for "no" keeps 0 free for "not asked
    // yet", so either answer is queried once until invalidateState.
    if (derivatives_ == 0) derivatives_ = integerOf(GL_FRAGMENT_SHADER_DERIVATIVE_HINT) != 0 ? 1 : -1;
    return derivatives_ == 1;
}

void YGLOpenGLStateManager::applyPolygonOffset(bool on)
{
    if (on) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1, 1);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(0, 0);
    }
}

void YGLOpenGLStateManager::applyScissorTest(bool on) { enable(GL_SCISSOR_TEST, on); }

void YGLOpenGLStateManager::applyScissor(YRect rect)
{
    // Position and size each lose their fraction separately: x 10.9 with width 30.7 becomes 10 and
    // 30, ending at 40 rather than 41.
    glScissor(GLint(rect.x), GLint(rect.y), GLsizei(rect.width), GLsizei(rect.height));
}

void YGLOpenGLStateManager::applyStencilTest(bool on) { enable(GL_STENCIL_TEST, on); }

void YGLOpenGLStateManager::setStencilCompareFunc(int32_t function, int32_t reference, uint32_t mask)
{
    glStencilFunc(compareFunction(function), reference, mask);
}

void YGLOpenGLStateManager::setStencilChangeFunc(int32_t stencilFail, int32_t depthFail, int32_t pass)
{
    glStencilOp(changeFunction(stencilFail), changeFunction(depthFail), changeFunction(pass));
}

// Also limits clearBuffer: stencil bits masked out here survive a clear.
void YGLOpenGLStateManager::setStencilMask(uint32_t mask) { glStencilMask(mask); }

void YGLOpenGLStateManager::setStencilClearValue(int32_t value) { glClearStencil(value); }

YSmartPtr<YGLFrameBuffer> YGLOpenGLStateManager::createFrameBuffer() { return YGLOpenGLFrameBuffer::make(); }

YSmartPtr<YGLProgram> YGLOpenGLStateManager::createProgram() { return YGLOpenGLProgram::make(); }

YSmartPtr<YGLTexture> YGLOpenGLStateManager::createTexture() { return YGLOpenGLTexture::make(); }

YSmartPtr<YGLVertexBuffer> YGLOpenGLStateManager::createVertexBuffer() { return YGLOpenGLVertexBuffer::make(); }
