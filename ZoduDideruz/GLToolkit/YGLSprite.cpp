/*
 * Draws a bitmap's texture on a quad stretched to the sprite's frame, and decides whether a point
 * hits it. Setters submit values under property keys, and setValueForProperty later stores them as
 * the applied state; plain getters read the pending value, the applied ones what was stored. The
 * applied frame has no field of its own: it is the applied bounding box. prepare records the frame
 * offset, viewport origin and world matrix that render, the world box and the transformed frames
 * use, so it has to run before them. Hit tests take matrix and offset from the manager when there
 * is one.
 */
#include "ZoduDideruz/GLToolkit/YGLSprite.h"

#include "ZoduDideruz/GLToolkit/YGLHiLevelEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLProgram.h"
#include "ZoduDideruz/GLToolkit/YGLRectValue.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLShaderRepo.h"
#include "ZoduDideruz/GLToolkit/YGLTVControlButtonEvent.h"
#include "ZoduDideruz/GLToolkit/YGLTouch.h"
#include "ZoduDideruz/GLToolkit/YGLTransformValue.h"
#include "ZoduDideruz/GLToolkit/YGLVertexBuffer.h"
#include "ZoduDideruz/GLToolkit/YGLVertexRepo.h"
#include "ZoduDideruz/GLToolkit/YGLYPointValue.h"

#include "RizuDuvadudova/YNumber.h"

#include <algorithm>
#include <cmath>
#include <mutex>

const YClassName YGLSprite::kClassName = "YGLSprite";

YSmartPtr<YGLSprite> YGLSprite::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLSprite> sprite = YMake<YGLSprite>();
    sprite->setDefaultsFromRenderManager(manager);
    return sprite;
}

// The bounding box doubles as the frame, so children must not enlarge it.
YGLSprite::YGLSprite() { setGrowsWithChildren(false); }

YGLSprite::~YGLSprite() { mask_ = nullptr; }

void* YGLSprite::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLTexturedObject::cast(name);
}

// A value of the wrong type, or null, resets the property: an empty frame, alpha 0, a default
// matrix, a zero offset or no mask. Frame and alpha go through the virtual apply methods, so a
// subclass that overrides them sees each applied value.
bool YGLSprite::setValueForProperty(YObject* value, int32_t key)
{
    switch (key) {
    case kFrameKey: {
        const YGLRectValue* frame = YCastPtr<YGLRectValue>(value);
        applyFrame(frame ? frame->value() : YRect{});
        return true;
    }
    case kAlphaKey: {
        const YNumber* number = YCastPtr<YNumber>(value);
        applyAlpha(number ? number->floatValue() : 0.0f);
        return true;
    }
    case kWorldTransformKey: {
        const YGLTransformValue* matrix = YCastPtr<YGLTransformValue>(value);
        worldTransform_ = matrix ? matrix->value() : YGLMatrix4();
        return true;
    }
    case kFrameOffsetKey: {
        const YGLYPointValue* point = YCastPtr<YGLYPointValue>(value);
        frameOffset_ = point ? point->value() : YPoint{0, 0};
        return true;
    }
    case kMaskBitmapKey: {
        // Only four bytes a pixel with alpha in the fourth byte can be read as a mask.
        YBitmap* mask = YCastPtr<YBitmap>(value);
        bool readable = mask && (mask->pixelFormat() == kYBitmapFormatRGBA32 || mask->pixelFormat() == kYBitmapFormatBGRA32);
        // Without a mask the hit test goes by the frame alone.
        mask_ = readable ? mask : nullptr;
        return true;
    }
    case kModelKey: {
        // The box is the frame here: a model applied later (the unit quad of the defaults comes
        // as a transaction) must not replace it with the model's bounds.
        YRect frame = appliedFrame();
        YGLTexturedObject::setValueForProperty(value, key);
        // The qualified call puts the box back without running a subclass's applyFrame, since the
        // frame itself has not changed.
        YGLSprite::applyFrame(frame);
        return true;
    }
    default:
        return YGLTexturedObject::setValueForProperty(value, key);
    }
}

YSmartPtr<YObject> YGLSprite::valueForProperty(int32_t key) const
{
    switch (key) {
    case kFrameKey: return YGLRectValue::create(appliedFrame());
    case kAlphaKey: return YNumber::numberWithFloat(alpha_);
    case kWorldTransformKey: return YGLTransformValue::create(worldTransform_);
    case kFrameOffsetKey: return YGLYPointValue::create(frameOffset_);
    case kMaskBitmapKey: return mask_;
    default: return YGLTexturedObject::valueForProperty(key);
    }
}

// These defaults include no bitmap: render draws nothing until a filled texture is there.
void YGLSprite::setDefaultsFromRenderManager(YGLRenderManager* manager)
{
    setRenderManager(manager);
    setModelByKey(YGLVertexRepo::kFlippedQuad);
    setEffectByKey(YGLShaderRepo::kTextureEffect);
}

// --- Frame and boxes.

YRect YGLSprite::frame() const
{
    YSmartPtr<YGLRectValue> value = YCast<YGLRectValue>(pendingProperty(kFrameKey).get());
    return value ? value->value() : YRect{};
}

YRect YGLSprite::appliedFrame() const
{
    // Depth is dropped here, and applyFrame writes it as 0, so a frame survives the round trip.
    const YGLBBox& box = appliedBoundingBox();
    return YRect{box.x, box.y, box.width, box.height};
}

void YGLSprite::setFrame(YRect frame)
{
    // Read before the submit, after which frame() would already return the new value. Only a
    // change of size touches the layout: moving a 100 by 40 sprite from x 0 to x 10 leaves it
    // alone.
    YRect current = this->frame();
    submitProperty(YGLRectValue::create(frame).get(), kFrameKey);
    if (frame.width != current.width || frame.height != current.height) {
        setNeedsLayout();
        invalidateLayoutBox();
    }
}

void YGLSprite::applyFrame(YRect frame) { applyBoundingBox(YGLBBox(frame.x, frame.y, 0, frame.width, frame.height, 0)); }

YGLBBox YGLSprite::frameBox()
{
    YRect f = frame();
    return YGLBBox(f.x, f.y, 0, f.width, f.height, 0);
}

// The applied frame is shifted just as render shifts its quad, then taken through the world
// matrix. A zero box is returned before the shift, so that an empty sprite does not become a box
// somewhere in the world.
YGLBBox YGLSprite::worldBoundingBox()
{
    YGLBBox box = appliedBoundingBox();
    if (box.isZero()) return box;
    box.x += frameOffset_.x - viewportOrigin_.x;
    box.y += frameOffset_.y - viewportOrigin_.y;
    box.transform(worldMatrix());
    return box;
}

// A side the base class leaves at 0 is taken from the bitmap, each side on its own: a box of 0 by
// 20 with a 64 by 32 bitmap becomes 64 by 20.
YGLLayoutBox YGLSprite::computeLayoutBox()
{
    YGLLayoutBox box = YGLTexturedObject::computeLayoutBox();
    if (box.width == 0 || box.height == 0) {
        YIntSize points = bitmapSize();
        if (box.width == 0 && points.width != 0) box.width = double(points.width);
        if (box.height == 0 && points.height != 0) box.height = double(points.height);
    }
    return box;
}

void YGLSprite::applyBitmap(YBitmap* bitmap)
{
    YGLTexturedObject::applyBitmap(bitmap);
    // computeLayoutBox may have used the old bitmap's size.
    invalidateLayoutBox();
}

YIntSize YGLSprite::physicalBitmapSize() const
{
    YSmartPtr<YBitmap> newest = bitmap();
    return newest ? newest->size() : YIntSize{};
}

// --- Alpha and mask.

float YGLSprite::alpha() const
{
    YSmartPtr<YNumber> number = YCast<YNumber>(pendingProperty(kAlphaKey).get());
    return number ? number->floatValue() : 0.0f;
}

void YGLSprite::applyAlpha(float alpha) { alpha_ = alpha; }
void YGLSprite::setAlpha(float alpha) { submitProperty(YNumber::numberWithFloat(alpha).get(), kAlphaKey); }

// The start is the pending alpha, which need not be the one on screen.
void YGLSprite::animateOwnAlpha(float end, float duration, float delay) { animateOwnAlphaFrom(alpha(), end, duration, delay); }

void YGLSprite::animateOwnAlphaFrom(float start, float end, float duration, float delay)
{
    submitAnimation(YNumber::numberWithFloat(start).get(), YNumber::numberWithFloat(end).get(), kAlphaKey, duration,
                    delay);
}

void YGLSprite::setAlphaRecursive(float alpha) { setPropertyRecursive(YNumber::numberWithFloat(alpha).get(), kAlphaKey); }

// Unlike animateOwnAlpha this goes through the recursive call, and the one start value handed to
// it is this sprite's own pending alpha.
void YGLSprite::animateAlpha(float end, float duration, float delay)
{
    animatePropertyRecursive(YNumber::numberWithFloat(alpha()).get(), YNumber::numberWithFloat(end).get(), kAlphaKey,
                             duration, delay);
}

YSmartPtr<YBitmap> YGLSprite::maskBitmap() const { return YCast<YBitmap>(pendingProperty(kMaskBitmapKey).get()); }
void YGLSprite::setMaskBitmap(YBitmap* mask) { submitProperty(mask, kMaskBitmapKey); }

// --- Transformed frames and points.

YRect YGLSprite::mappedRect(YRect frame, YPoint offset, const YGLMatrix4& matrix) const
{
    // Two opposite corners go through the matrix, and min and max keep the size positive when it
    // mirrors an axis: x from 10 to 30 under a scale of -1 gives x -30 and width 20.
    YGLVector4 a(float(frame.x + offset.x), float(frame.y + offset.y), 0, 1);
    YGLVector4 b(float(frame.x + offset.x + frame.width), float(frame.y + offset.y + frame.height), 0, 1);
    matrix.transformVector(a);
    matrix.transformVector(b);
    double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return YRect{x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0};
}

// The pending frame is combined with the offset and matrix of the last prepare pass, so a new
// frame shows here before the next pass.
YRect YGLSprite::transformedFrame() const { return mappedRect(frame(), frameOffset_, worldTransform_); }
YRect YGLSprite::appliedTransformedFrame() const { return mappedRect(appliedFrame(), frameOffset_, worldTransform_); }

// The point counts from this sprite's frame origin. With no other sprite the result is in world
// coordinates; otherwise the world position of the other's origin is subtracted, and the distance
// stays in world units.
YPoint YGLSprite::convertPoint(YPoint point, const YGLSprite* other) const
{
    YRect f = frame();
    YGLVector4 p(float(point.x + f.x + frameOffset_.x), float(point.y + f.y + frameOffset_.y), 0, 1);
    worldTransform_.transformVector(p);
    YPoint result{p.x, p.y};
    if (other) {
        YPoint origin = other->convertPoint(YPoint{0, 0}, nullptr);
        result.x -= origin.x;
        result.y -= origin.y;
    }
    return result;
}

// --- Hit tests.

bool YGLSprite::hitTestTouch(YGLTouch* touch) { return touch && hitTestPoint(touch->location); }
bool YGLSprite::hitTestMouse(YGLMouseEvent* event) { return event && hitTestPoint(event->location); }

bool YGLSprite::hitTestEvent(YGLHiLevelEvent* event)
{
    if (!event) return false;
    // A remote's button press is about the focused object, not a place.
    if (YCastPtr<YGLTVControlButtonEvent>(event)) return true;
    return hitTestPoint(event->location);
}

// Tests against the submitted state, so a frame set a moment ago already counts. The state is
// gathered with the manager's mutex held; a sprite without a manager falls back to its applied
// state.
bool YGLSprite::hitTestPoint(YPoint point)
{
    YGLRenderManager* manager = renderManager();
    if (!manager) return hitTestAppliedPoint(point);
    std::lock_guard<YMutexInline> lock(manager->mutex());
    YSmartPtr<YArray> list = children();
    return hitTest(point, {alpha(), frame(), list && list->count() > 0, maskBitmap(), contentsScale(), bitmapScale()});
}

bool YGLSprite::hitTestAppliedPoint(YPoint point)
{
    YGLRenderManager* manager = renderManager();
    // Stays empty, and locks nothing, when there is no manager.
    std::unique_lock<YMutexInline> lock;
    if (manager) lock = std::unique_lock<YMutexInline>(manager->mutex());
    return hitTest(point, {alpha_, appliedFrame(), appliedChildren()->count() > 0, mask_, appliedContentsScale(),
                           appliedBitmapScale()});
}

bool YGLSprite::hitTest(YPoint point, const HitState& state)
{
    // This comes before the empty frame check, so at alpha 0 an empty sprite with children is not
    // hit either.
    if (state.alpha == 0) return false;
    const YRect& f = state.frame;
    // An empty frame stands for its children, which get the event then.
    if (f.width == 0 && f.height == 0 && state.hasChildren) return true;
    YGLMatrix4 world = worldTransform_;
    YPoint offset = frameOffset_;
    if (YGLRenderManager* manager = renderManager()) {
        // A stopped manager has forgotten what was drawn.
        if (manager->isStopped()) return false;
        YSmartPtr<YGLTransformValue> matrix = manager->appliedPropertyValue<YGLTransformValue>(this, kWorldTransformKey);
        YSmartPtr<YGLYPointValue> published = manager->appliedPropertyValue<YGLYPointValue>(this, kFrameOffsetKey);
        // Without both a published matrix and offset there is no known place on screen, and the
        // point misses.
        if (!matrix || !published) return false;
        world = matrix->value();
        offset = published->value();
    }
    YGLVector4 p(float(point.x), float(point.y), 0, 1);
    // The point is taken back through the matrix instead of moving the frame, so a rotated sprite
    // is still tested against an upright rectangle. With a scale of 2, offset 5 and frame x 10, a
    // point at x 50 becomes 25 and u is 10.
    YGLMatrix4::inverse(world).transformVector(p);
    double u = p.x - (offset.x + f.x), v = p.y - (offset.y + f.y);
    // All four edges belong to the sprite: u equal to the width still hits.
    if (u < 0 || v < 0 || u > f.width || v > f.height) return false;
    YBitmap* mask = state.mask.get();
    if (!mask) return true;
    // Turns points into mask pixels, with rows counted from the opposite end to v. At contents
    // scale 2, bitmap scale 1 and a mask 40 pixels high, u 10 and v 5 give column 20 and row 30.
    double s = state.contentsScale / state.bitmapScale;
    YIntSize size = mask->size();
    int64_t column = int64_t(std::round(u * s));
    int64_t row = size.height - int64_t(std::round(v * s));
    // Outside the mask's pixels counts as a hit.
    if (column < 0 || column >= size.width || row < 0 || row >= size.height) return true;
    mask->beginDrawing();
    const uint8_t* pixels = mask->pixelsOfRow(row);
    // Byte 3 is alpha in both formats that setValueForProperty accepts, and any value but 0 counts
    // as opaque. It is read before endDrawing, while the row pointer is still in use, and a null
    // row is a miss.
    bool opaque = pixels && pixels[column * 4 + 3] != 0;
    mask->endDrawing();
    return opaque;
}

// --- Passes.

YGLMatrix4 YGLSprite::prepare(YGLPrepareInfo* info)
{
    YGLMatrix4 world = YGLTexturedObject::prepare(info);
    // Kept for render and worldBoundingBox, which get no prepare info of their own.
    frameOffset_ = info->frameOffset;
    viewportOrigin_ = info->viewport.origin();
    // Keys 18 and 19 applied at once, as the manager applies them (under its mutex, not once it
    // stopped), without boxing them: a pass does this for every sprite.
    if (YGLRenderManager* manager = renderManager()) {
        std::unique_lock<YMutexInline> lock;
        // Locks only when the pass does not already hold the mutex.
        if (!info->managerLocked) lock = std::unique_lock<YMutexInline>(manager->mutex());
        // Once the manager has stopped the stored matrix keeps its last value, though the new one
        // is still returned to the caller.
        if (!manager->isStoppedLocked()) worldTransform_ = world;
    } else {
        worldTransform_ = world;
    }
    return world;
}

void YGLSprite::render(YGLRenderInfo* info)
{
    YGLTexture* texture = appliedTexture();
    YGLModel* model = appliedModel();
    YGLEffect* effect = appliedEffect();
    // A texture that is not filled yet, or an effect without a program, skips the sprite for this
    // pass.
    if (!info || !texture || !texture->isFilled() || !model || !model->vertexBuffer() || !effect || !effect->program())
        return;
    YRect f = appliedFrame();
    // Offset and viewport origin move the quad, not the matrix: frame x 10, offset 100 and
    // viewport x 30 put it at 80.
    YRect quad{f.x + frameOffset_.x - viewportOrigin_.x, f.y + frameOffset_.y - viewportOrigin_.y, f.width, f.height};
    drawTexturedQuad(info, model, effect, texture, quad, alpha_);
}

void YGLSprite::drawTexturedQuad(YGLRenderInfo* info, YGLModel* model, YGLEffect* effect, YGLTexture* texture,
                                 YRect quad, float alpha, const YGLMatrix4* inQuad)
{
    // The right-hand matrix acts first: the unit quad is scaled to the quad's size and moved to
    // its place, then taken through the world matrix.
    YGLMatrix4 modelMatrix = YGLMatrix4::product(
        worldMatrix(), YGLMatrix4::makeScaleTranslate(float(quad.width), float(quad.height), 1, float(quad.x),
                                                      float(quad.y), 0));
    // Being rightmost, this acts on the unit quad before it is scaled, so it is given in fractions
    // of the quad and not in points.
    if (inQuad) modelMatrix = YGLMatrix4::product(modelMatrix, *inQuad);
    YGLProgram* program = effect->program();
    // The program is made current before the effect's values are set and stays so until the draw
    // is done.
    program->activate();
    YGLMatrix4 mvp = YGLMatrix4::product(YGLMatrix4::product(info->contextTransform, treeProjection()), modelMatrix);
    effect->setMVPMatrix(mvp.m);
    effect->setAlpha(alpha);
    float scale = appliedContentsScale();
    // The step of one pixel in texture coordinates: a quad 100 points wide at scale 2 gives 1 /
    // 200, or 0.005.
    const float pixelSize[2] = {float(1 / (quad.width * scale)), float(1 / (quad.height * scale))};
    effect->setPixelSize(pixelSize);
    effect->setMapTexture(texture, 0);
    YGLVertexBuffer* buffer = model->vertexBuffer();
    buffer->bind();
    buffer->connectToEffect(effect, 0);
    program->willDraw();
    // The count fits the four corners of a quad, so a model passed in has to be laid out as one.
    buffer->draw(4);
    program->didDraw();
    program->deactivate();
}
