/*
 * Plays a list of bitmaps once at a fixed rate, centred on a position. Setters submit values by
 * key, and setValueForProperty() puts them into the fields that drawing uses. prepare() picks the
 * frame from the time since playing started, and render() draws that frame's texture. After the
 * last frame the sprite stops and hides itself.
 */
#include "ZoduDideruz/GLToolkit/YGLAnimatedSprite.h"

#include "ZoduDideruz/GLToolkit/YGLEffect.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLProgram.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"
#include "ZoduDideruz/GLToolkit/YGLVertexBuffer.h"
#include "ZoduDideruz/GLToolkit/YGLYPointValue.h"

#include "RizuDuvadudova/YNumber.h"

#include <cmath>

const YClassName YGLAnimatedSprite::kClassName = "YGLAnimatedSprite";

YSmartPtr<YGLAnimatedSprite> YGLAnimatedSprite::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLAnimatedSprite> sprite = YMake<YGLAnimatedSprite>();
    sprite->setDefaultsFromRenderManager(manager);
    return sprite;
}

YGLAnimatedSprite::~YGLAnimatedSprite()
{
    handOver(frameTextures_);
    frames_ = nullptr;
}

void* YGLAnimatedSprite::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLSprite::cast(name);
}

// A null value or one of another type resets the property: no frames, 30 frames a second, position
// (0, 0), not playing. Other keys go to the base class.
bool YGLAnimatedSprite::setValueForProperty(YObject* value, int32_t key)
{
    const YNumber* number = YCastPtr<YNumber>(value);
    switch (key) {
    case kFramesKey: applyFrames(YCastPtr<YArray>(value)); return true;
    case kFramesPerSecondKey: framesPerSecond_ = number ? number->intValue() : 30; return true;
    case kPositionKey: {
        const YGLYPointValue* point = YCastPtr<YGLYPointValue>(value);
        position_ = point ? point->value() : YPoint{0, 0};
        return true;
    }
    case kPlayingKey: applyPlaying(number && number->boolValue()); return true;
    default: return YGLSprite::setValueForProperty(value, key);
    }
}

YSmartPtr<YObject> YGLAnimatedSprite::valueForProperty(int32_t key) const
{
    switch (key) {
    case kFramesKey: return frames_;
    case kFramesPerSecondKey: return YNumber::numberWithInt(framesPerSecond_);
    case kPositionKey: return YGLYPointValue::create(position_);
    case kPlayingKey: return YNumber::numberWithBool(playing_);
    default: return YGLSprite::valueForProperty(key);
    }
}

// A texture for every bitmap, made and filled now, with the sprite's filtering mode.
void YGLAnimatedSprite::applyFrames(YArray* frames)
{
    // The index goes back to 0 because render() uses it on the new textures: 7 left over from a
    // longer list would lie outside a list of 3.
    frames_ = frames;
    frameIndex_ = 0;
    if (frameTextures_) frameTextures_->removeAllObjects();
    else frameTextures_ = YMutableArray::array();
    YGLRenderManager* manager = renderManager();
    YGLStateManager* states = manager ? manager->stateManager() : nullptr;
    // Without a state manager no textures are made, and canDraw() is then false.
    for (uint64_t i = 0; frames && states && i < frames->count(); ++i) {
        YSmartPtr<YGLTexture> texture = states->newTexture(appliedFilteringMode());
        if (!texture) continue;
        texture->setBitmap(YCastPtr<YBitmap>(frames->objectAtIndex(i)));
        frameTextures_->addObject(texture.get());
    }
}

// Runs for stopping as well as starting, and rewinds either way; submitting true during a run
// starts it over. Apply the frames first: applyFrames() leaves the clock alone, so frames that
// come later join the run partway.
void YGLAnimatedSprite::applyPlaying(bool playing)
{
    playing_ = playing;
    frameIndex_ = 0;
    if (frames_ && frames_->count() > 0) applyBitmap(YCastPtr<YBitmap>(frames_->objectAtIndex(0)));
    // Taken last, so the time spent on the bitmap above does not count as playing time.
    startTime_ = YGLRenderManager::now();
}

// The base class does not know the frame textures, so the mode is passed on to them here.
void YGLAnimatedSprite::applyFilteringMode(YGLTextureFilteringMode mode)
{
    YGLSprite::applyFilteringMode(mode);
    for (uint64_t i = 0; frameTextures_ && i < frameTextures_->count(); ++i)
        if (YGLTexture* texture = YCastPtr<YGLTexture>(frameTextures_->objectAtIndex(i)))
            texture->setFilteringMode(mode);
}

bool YGLAnimatedSprite::canDraw() const
{
    return appliedModel() && appliedEffect() && frameTextureCount() > 0;
}

YGLMatrix4 YGLAnimatedSprite::prepare(YGLPrepareInfo* info)
{
    YGLMatrix4 world = YGLSprite::prepare(info);
    // A stopped sprite skips only the clock. While visible it is still drawn, showing frame 0.
    if (!canDraw() || !playing_) return world;
    // The clock is monotonic, so the elapsed time never goes below 0.
    double elapsed = std::max(0.0, YGLRenderManager::now() - startTime_);
    // At 30 a second, 0.25 s gives 7.5 and so frame 7. With 10 textures, 0.34 s gives 10, which is
    // past the end. The comparison is made in double, before the cast, so a long gap cannot
    // overflow the index. A rate of 0 stays on frame 0.
    double index = std::floor(double(framesPerSecond_) * elapsed);
    if (index >= double(frameTextureCount())) {
        frameIndex_ = 0;
        playing_ = false;
        // The sprite is hidden from this pass on, so the parent's matrix is returned in place of
        // its own.
        applyVisible(false);
        return info->parentWorldMatrix;
    }
    frameIndex_ = int32_t(index);
    // Keeps the animation going, as the frame changes with time and not through a property.
    info->needsAnotherFrame = true;
    return world;
}

void YGLAnimatedSprite::render(YGLRenderInfo* info)
{
    if (!info || !isVisibleApplied() || !canDraw()) return;
    YGLModel* model = appliedModel();
    YGLEffect* effect = appliedEffect();
    YGLTexture* texture = YCastPtr<YGLTexture>(frameTextures_->objectAtIndex(uint64_t(frameIndex_)));
    if (!model->vertexBuffer() || !effect->program() || !texture) return;
    // Only the size of the frame is used. At position (100, 50) a 40 × 20 frame gives a quad from
    // (80, 40).
    YRect f = appliedFrame();
    // Centred on the position.
    YRect quad{position_.x - f.width / 2, position_.y - f.height / 2, f.width, f.height};
    drawTexturedQuad(info, model, effect, texture, quad, appliedAlpha());
}

YSmartPtr<YArray> YGLAnimatedSprite::frames() const { return YCast<YArray>(pendingProperty(kFramesKey).get()); }
void YGLAnimatedSprite::setFrames(YArray* frames) { submitProperty(frames, kFramesKey); }

// Reads the submitted value, so a rate just set is seen before it is applied; the field is the
// fallback.
int32_t YGLAnimatedSprite::framesPerSecond() const
{
    YSmartPtr<YNumber> number = YCast<YNumber>(pendingProperty(kFramesPerSecondKey).get());
    return number ? number->intValue() : framesPerSecond_;
}

void YGLAnimatedSprite::setFramesPerSecond(int32_t rate)
{
    submitProperty(YNumber::numberWithInt(rate).get(), kFramesPerSecondKey);
}

YPoint YGLAnimatedSprite::position() const
{
    YSmartPtr<YGLYPointValue> point = YCast<YGLYPointValue>(pendingProperty(kPositionKey).get());
    return point ? point->value() : position_;
}

void YGLAnimatedSprite::setPosition(YPoint position)
{
    submitProperty(YGLYPointValue::create(position).get(), kPositionKey);
}

bool YGLAnimatedSprite::isPlaying() const
{
    YSmartPtr<YNumber> number = YCast<YNumber>(pendingProperty(kPlayingKey).get());
    return number ? number->boolValue() : playing_;
}

void YGLAnimatedSprite::setPlaying(bool playing)
{
    submitProperty(YNumber::numberWithBool(playing).get(), kPlayingKey);
}
