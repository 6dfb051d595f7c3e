/*
 * Holds the part of graphics state handling that does not depend on the back end. A factory
 * creates the back end for the context's graphics interface, and resources made through it are
 * attached to the manager. Registered resources sit in lists guarded by one mutex, which cleanup,
 * reload and context loss or reset walk in turn. Separately, the scissor the scene asks for is
 * remembered apart from the one in force, so that a frame clip can be merged with it on the main
 * target and removed again later. Changing the frame buffer while a clip is on therefore
 * recomputes the scissor.
 */
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"

#include "ZoduDideruz/GLToolkit/YGLEffect.h"
#include "ZoduDideruz/GLToolkit/YGLFrameBuffer.h"
#include "ZoduDideruz/GLToolkit/YGLModel.h"
#include "ZoduDideruz/GLToolkit/YGLProgram.h"
#include "ZoduDideruz/GLToolkit/YGLVertexBuffer.h"

#include "RizuDuvadudova/YClassFactory.h"

#include <algorithm>
#include <cmath>
#include <mutex>

const YClassName YGLStateManager::kClassName = "YGLStateManager";

namespace {

// The class names of the back ends by graphics interface; only OpenGL is built on this platform.
const char* const kBackEndNames[] = {"YGLOpenGLStateManager", "YGLDirectX9StateManager", "YGLDirectX11StateManager",
                                     "YGLMetalStateManager"};

// Calls visit on every entry, re-reading the list each step: an entry may add or remove
// resources while it is visited.
template <class T, class F> void forEachIndexed(const std::vector<T*>& list, F&& visit)
{
    // An index stays usable when an added entry makes the vector reallocate, where an iterator
    // would dangle.
    for (size_t i = 0; i < list.size(); ++i) visit(list[i]);
}

} // namespace

YGLStateManager::YGLStateManager() = default;

YGLStateManager::~YGLStateManager() = default;

// Returns null without a context, for an interface number outside 0 to 3, or when the factory
// yields no state manager for the name. The number indexes kBackEndNames directly, so the range
// check must match that table's length and order.
YSmartPtr<YGLStateManager> YGLStateManager::create(YGLContext* context)
{
    if (!context) return nullptr;
    int32_t api = context->params().graphicsAPI;
    if (api < 0 || api > 3) return nullptr;
    YSmartPtr<YObject> object = YClassFactory::sharedFactory()->createInstance(false, kBackEndNames[api], 0);
    YSmartPtr<YGLStateManager> manager = YCast<YGLStateManager>(object.get());
    if (!manager) return nullptr;
    // The context is set before the cached state is reset, so a back end's own invalidateState can
    // already reach it.
    manager->setContext(context);
    manager->invalidateState();
    return manager;
}

void* YGLStateManager::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YGLStateManager::setContext(YGLContext* context) { context_ = context; }

// Cleans up the resources but leaves them registered. The lock is held throughout the visits, and
// the register and unregister methods take the same one. The cached state is dropped last, since
// the resources' own cleanup may change what is bound.
int32_t YGLStateManager::cleanup()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    forEachIndexed(textures_, [](YGLTexture* texture) { texture->cleanup(); });
    forEachIndexed(models_, [](YGLModel* model) { model->cleanup(); });
    forEachIndexed(effects_, [](YGLEffect* effect) { effect->cleanup(); });
    forEachIndexed(frameBuffers_, [](YGLFrameBuffer* buffer) { buffer->cleanup(); });
    invalidateState();
    return 0;
}

// Forgets what is believed about the graphics state without changing that state. For the scene's
// scissor test, -1 means unknown, beside 0 for off and 1 for on. The frame clip is not part of
// this and stays in place.
void YGLStateManager::invalidateState()
{
    currentFrameBuffer_ = nullptr;
    state_ = CachedState{};
    sceneScissorTest_ = -1;
    sceneScissorKnown_ = false;
}

// The scene's rectangle is stored even while a frame clip is on, because both the intersection and
// clearFrameClip need the unclipped value.
void YGLStateManager::setScissor(YRect rect)
{
    sceneScissor_ = rect;
    sceneScissorKnown_ = true;
    if (frameClipOn_) applyClippedScissor();
    else applyScissor(rect);
}

// Projects the rectangle's four corners into viewport pixels and returns the box around them. It
// answers false, leaving bounds untouched, when the viewport is unknown or a corner cannot be
// projected; callers must then assume nothing about where the rectangle falls.
bool YGLStateManager::targetBoundsOfRect(const YGLMatrix4& transform, YRect rect, YIntRect* bounds) const
{
    if (!viewPortKnown()) return false;
    int32_t viewport[4];
    getViewPort(&viewport[0], &viewport[1], &viewport[2], &viewport[3]);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int corner = 0; corner < 4; ++corner) {
        // Bit 0 of the corner number picks the far x side and bit 1 the far y side, so 0 to 3
        // cover all four corners.
        YGLVector4 v(float(rect.x + (corner & 1 ? rect.width : 0)), float(rect.y + (corner & 2 ? rect.height : 0)), 0, 1);
        transform.transformVector(v);
        // A corner with w of zero or less has no usable projection. Writing the test as a negation
        // also rejects NaN.
        if (!(v.w > 0)) return false;
        // Maps -1..1 onto the viewport: 0.5 in a viewport 400 wide starting at 0 gives 1.5 * 0.5 *
        // 400 = 300.
        const double x = viewport[0] + (v.x / v.w + 1) * 0.5 * viewport[2];
        const double y = viewport[1] + (v.y / v.w + 1) * 0.5 * viewport[3];
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
        x0 = corner == 0 ? x : std::min(x0, x);
        y0 = corner == 0 ? y : std::min(y0, y);
        x1 = corner == 0 ? x : std::max(x1, x);
        y1 = corner == 0 ? y : std::max(y1, y);
    }
    // Far outside the target it covers none of it, or all of it: clamped to twice its size.
    const double limit = 2.0 * std::max({1, viewport[2], viewport[3]}) + std::abs(viewport[0]) + std::abs(viewport[1]);
    // For a 400 x 300 viewport at the origin the limit is 800. The clamp also keeps the
    // conversions to int64_t below in range, which would otherwise be undefined for huge values.
    auto clamp = [limit](double value) { return std::clamp(value, -limit, limit); };
    // Rounds outwards and adds a pixel on each side, so 10.2 to 20.5 becomes 9 to 22. The box may
    // be too large but not too small, which keeps frameClipExcludes from dropping something that
    // touches the clip.
    const int64_t left = int64_t(std::floor(clamp(x0))) - 1, bottom = int64_t(std::floor(clamp(y0))) - 1;
    const int64_t right = int64_t(std::ceil(clamp(x1))) + 1, top = int64_t(std::ceil(clamp(y1))) + 1;
    *bounds = {left, bottom, right - left, top - bottom};
    return true;
}

// True only when the rectangle is known to miss the frame clip entirely. Without a clip, with a
// frame buffer bound, or when the bounds cannot be computed, it answers false so that the caller
// still draws.
bool YGLStateManager::frameClipExcludes(const YGLMatrix4& transform, YRect rect) const
{
    YIntRect bounds;
    if (!frameClipOn_ || currentFrameBuffer_ || !targetBoundsOfRect(transform, rect, &bounds)) return false;
    // Edges that merely touch do not overlap: with a clip covering x 0 to 100, bounds starting at
    // 100 are excluded.
    return bounds.x >= frameClip_.x + frameClip_.width || frameClip_.x >= bounds.x + bounds.width ||
           bounds.y >= frameClip_.y + frameClip_.height || frameClip_.y >= bounds.y + bounds.height;
}

// The scene's scissor test is captured only when the clip goes on. A second call just replaces the
// rectangle, since by then state_ may hold the test that the clip itself forced on.
void YGLStateManager::setFrameClip(YIntRect clip)
{
    // Until the scene says otherwise, its scissor is the one in force.
    if (!frameClipOn_) sceneScissorTest_ = state_.scissorTest;
    frameClipOn_ = true;
    frameClip_ = clip;
    applyClippedScissor();
}

// Puts back the scissor test and rectangle the scene last asked for. Whatever is still unknown is
// left as it is rather than guessed.
void YGLStateManager::clearFrameClip()
{
    if (!frameClipOn_) return;
    frameClipOn_ = false;
    if (sceneScissorTest_ != -1) setFlag(state_.scissorTest, sceneScissorTest_ == 1, &YGLStateManager::applyScissorTest);
    if (sceneScissorKnown_) applyScissor(sceneScissor_);
}

// Records what the scene wants; on the main target the real test stays on for the clip even when
// the scene turns its own off.
void YGLStateManager::setClippedScissorTest(bool on)
{
    sceneScissorTest_ = int8_t(on);
    applyClippedScissor();
}

// Works out the scissor in force while a frame clip is on. The clip concerns the main target only,
// so a bound frame buffer gets the scene's own scissor unchanged. On the main target the test is
// forced on, with the clip alone or its intersection with the scene's rectangle.
void YGLStateManager::applyClippedScissor()
{
    const bool sceneScissors = sceneScissorTest_ == 1 && sceneScissorKnown_;
    if (currentFrameBuffer_) {
        if (sceneScissorTest_ != -1)
            setFlag(state_.scissorTest, sceneScissorTest_ == 1, &YGLStateManager::applyScissorTest);
        if (sceneScissors) applyScissor(sceneScissor_);
        return;
    }
    YRect clip{double(frameClip_.x), double(frameClip_.y), double(frameClip_.width), double(frameClip_.height)};
    if (sceneScissors) {
        const double x0 = std::max(clip.x, sceneScissor_.x), y0 = std::max(clip.y, sceneScissor_.y);
        const double x1 = std::min(clip.x + clip.width, sceneScissor_.x + sceneScissor_.width);
        const double y1 = std::min(clip.y + clip.height, sceneScissor_.y + sceneScissor_.height);
        // Without overlap the size becomes zero instead of negative: a clip of 0 to 100 against a
        // scissor of 150 to 200 gives x 150 and width 0, so nothing is drawn.
        clip = {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
    }
    setFlag(state_.scissorTest, true, &YGLStateManager::applyScissorTest);
    applyScissor(clip);
}

int32_t YGLStateManager::beginRendering(bool) { return beginRendering(); }

// Null means going back to the main target, and a buffer equal to the current one is not bound
// again.
YResult YGLStateManager::setFrameBuffer(YGLFrameBuffer* frameBuffer)
{
    if (!frameBuffer) return unbindFrameBuffer();
    if (currentFrameBuffer_ && currentFrameBuffer_->isEqual(frameBuffer)) return kYResultOK;
    YResult result = bindFrameBuffer(frameBuffer);
    // A refused target leaves the previous one bound and current.
    if (result >= 0) currentFrameBuffer_ = frameBuffer;
    // Must follow the update of currentFrameBuffer_, which applyClippedScissor reads to choose
    // between the scene's scissor and the clipped one.
    if (result >= 0 && frameClipOn_) applyClippedScissor();
    return result;
}

YResult YGLStateManager::unbindFrameBuffer()
{
    if (!currentFrameBuffer_) return kYResultOK;
    // Cleared before the scissor is recomputed, so that the frame clip takes effect again on the
    // main target.
    currentFrameBuffer_ = nullptr;
    YResult result = bindMainFrameBuffer();
    if (frameClipOn_) applyClippedScissor();
    return result;
}

YSmartPtr<YGLFrameBuffer> YGLStateManager::currentFrameBuffer() const { return currentFrameBuffer_; }

YGLMatrix4 YGLStateManager::makeOrtho(YRect rect) const
{
    // The rectangle's y becomes the bottom and y + height the top: {0, 0, 400, 300} spans 0 to 400
    // and 0 to 300.
    return makeOrtho(float(rect.x), float(rect.x + rect.width), float(rect.y), float(rect.y + rect.height), -1, 1);
}

YGLMatrix4 YGLStateManager::makeOrtho(float left, float right, float bottom, float top, float zFront,
                                      float zBack) const
{
    return YGLMatrix4::makeOrtho(left, right, bottom, top, zFront, zBack);
}

// Reloads the flagged kinds in a fixed order and stops at the first nonzero result, which it
// returns. Resources reloaded before that point stay reloaded.
YResult YGLStateManager::reloadResources(uint32_t flags)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (flags & kReloadTextures)
        for (size_t i = 0; i < textures_.size(); ++i)
            if (YResult result = textures_[i]->reload()) return result;
    if (flags & kReloadModels)
        for (size_t i = 0; i < models_.size(); ++i)
            if (YResult result = models_[i]->reload()) return result;
    if (flags & kReloadEffects)
        for (size_t i = 0; i < effects_.size(); ++i)
            if (YResult result = effects_[i]->reloadProgram()) return result;
    return kYResultOK;
}

void YGLStateManager::onLostContext()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    forEachIndexed(models_, [](YGLModel* model) { model->onLostContext(); });
    forEachIndexed(effects_, [](YGLEffect* effect) { effect->onLostContext(); });
    forEachIndexed(frameBuffers_, [](YGLFrameBuffer* buffer) { buffer->onLostContext(); });
    forEachIndexed(textures_, [](YGLTexture* texture) { texture->onLostContext(); });
}

// Textures are reset before frame buffers, the reverse of onLostContext, so a frame buffer that
// draws into a texture comes after it.
void YGLStateManager::onResetContext()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    forEachIndexed(models_, [](YGLModel* model) { model->onResetContext(); });
    forEachIndexed(effects_, [](YGLEffect* effect) { effect->onResetContext(); });
    forEachIndexed(textures_, [](YGLTexture* texture) { texture->onResetContext(); });
    forEachIndexed(frameBuffers_, [](YGLFrameBuffer* buffer) { buffer->onResetContext(); });
}

// --- Registries.

template <class T> void YGLStateManager::removeFirst(std::vector<T*>& list, T* item)
{
    // Drops one entry at most: an item registered twice stays listed once, and an unknown one is
    // ignored.
    auto found = std::find(list.begin(), list.end(), item);
    if (found != list.end()) list.erase(found);
}

// The list holds plain pointers and keeps nothing alive, so a texture must be unregistered before
// it is destroyed or a later walk would call into freed memory. Null is ignored. The other three
// registries follow the same rules.
void YGLStateManager::registerTexture(YGLTexture* item)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (item) textures_.push_back(item);
}

void YGLStateManager::unregisterTexture(YGLTexture* item)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    removeFirst(textures_, item);
}

size_t YGLStateManager::textureCount() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return textures_.size();
}

void YGLStateManager::registerModel(YGLModel* item)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (item) models_.push_back(item);
}

void YGLStateManager::unregisterModel(YGLModel* item)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    removeFirst(models_, item);
}

size_t YGLStateManager::modelCount() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return models_.size();
}

void YGLStateManager::registerEffect(YGLEffect* item)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (item) effects_.push_back(item);
}

void YGLStateManager::unregisterEffect(YGLEffect* item)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    removeFirst(effects_, item);
}

size_t YGLStateManager::effectCount() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return effects_.size();
}

void YGLStateManager::registerFrameBuffer(YGLFrameBuffer* item)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (item) frameBuffers_.push_back(item);
}

void YGLStateManager::unregisterFrameBuffer(YGLFrameBuffer* item)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    removeFirst(frameBuffers_, item);
}

size_t YGLStateManager::frameBufferCount() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return frameBuffers_.size();
}

// --- Blend states.

void YGLStateManager::pushBlendState()
{
    // Factors are read only for mode 4, the one mode for which popBlendState sets them again;
    // otherwise the zeros are unused.
    BlendState state{blend(), {0, 0, 0, 0}};
    if (state.mode == 4) blendFunc(&state.factors[0], &state.factors[1], &state.factors[2], &state.factors[3]);
    blendStack_.push_back(state);
}

void YGLStateManager::popBlendState()
{
    if (blendStack_.empty()) return;
    // Copied, because a reference into the stack would dangle after pop_back.
    BlendState state = blendStack_.back();
    blendStack_.pop_back();
    setBlend(state.mode);
    if (state.mode == 4) setBlendFunc(state.factors[0], state.factors[1], state.factors[2], state.factors[3]);
}

// --- Factories.

YSmartPtr<YGLProgram> YGLStateManager::newProgramWithCode(const YString* vertex, const YString* fragment)
{
    YSmartPtr<YGLProgram> program = createProgram();
    if (!program) return nullptr;
    // Attached before the code is handed over, so the program already has its manager during
    // initialisation.
    program->attach(this);
    program->initWithVertexAndFragmentCode(vertex, fragment);
    return program;
}

// Common first step of the texture factories below. A null from the back end is passed on to their
// callers.
YSmartPtr<YGLTexture> YGLStateManager::attachedTexture()
{
    YSmartPtr<YGLTexture> texture = createTexture();
    if (texture) texture->attach(this);
    return texture;
}

YSmartPtr<YGLTexture> YGLStateManager::newTextureEmpty() { return attachedTexture(); }

YSmartPtr<YGLTexture> YGLStateManager::newTexture(YGLTextureFilteringMode mode)
{
    YSmartPtr<YGLTexture> texture = attachedTexture();
    if (texture) texture->setFilteringMode(mode);
    return texture;
}

YSmartPtr<YGLTexture> YGLStateManager::newTextureWithBitmap(YBitmap* bitmap)
{
    YSmartPtr<YGLTexture> texture = attachedTexture();
    if (texture) texture->setBitmap(bitmap);
    return texture;
}

YSmartPtr<YGLTexture> YGLStateManager::newTextureWithBitmapAndFiltering(YBitmap* bitmap, YGLTextureFilteringMode mode)
{
    YSmartPtr<YGLTexture> texture = attachedTexture();
    if (!texture) return nullptr;
    // The filtering mode is set first, so it is already in place when the bitmap arrives.
    texture->setFilteringMode(mode);
    texture->setBitmap(bitmap);
    return texture;
}

YSmartPtr<YGLTexture> YGLStateManager::newRenderTarget(YIntSize size)
{
    YSmartPtr<YGLTexture> texture = attachedTexture();
    // A negative result gives the caller null instead of a texture that cannot be drawn into.
    if (texture && texture->initRenderTarget(size) < 0) return nullptr;
    return texture;
}

YSmartPtr<YGLTexture> YGLStateManager::newRenderTargetWithFiltering(YIntSize size, YGLTextureFilteringMode mode)
{
    YSmartPtr<YGLTexture> texture = attachedTexture();
    if (!texture) return nullptr;
    texture->setFilteringMode(mode);
    texture->initRenderTarget(size);
    return texture;
}

YSmartPtr<YGLTexture> YGLStateManager::newTextureWithFormat(YGLTextureFormat format)
{
    YSmartPtr<YGLTexture> texture = attachedTexture();
    if (texture) texture->setFormat(format);
    return texture;
}

YSmartPtr<YGLTexture> YGLStateManager::newTextureWithFormatAndFiltering(YGLTextureFormat format,
                                                                          YGLTextureFilteringMode mode)
{
    YSmartPtr<YGLTexture> texture = attachedTexture();
    if (!texture) return nullptr;
    texture->setFormat(format);
    texture->setFilteringMode(mode);
    return texture;
}
