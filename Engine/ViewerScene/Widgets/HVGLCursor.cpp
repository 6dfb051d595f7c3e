/*
 * Draws a pointer image so that a chosen pixel of it lands on a given point, and stays out of all
 * hit testing. Hot spot, scale and position travel as properties: the setters submit boxed values
 * through the sprite, and setValueForProperty() unboxes them into the fields when they are
 * applied. The public getters prefer a value still held by the render manager, while render()
 * reads the applied fields alone. The placement bypasses that path and is written directly, so it
 * must be set before the frame that should show it.
 */
#include "Engine/ViewerScene/Widgets/HVGLCursor.h"

#include "Engine/ViewerScene/Widgets/HVGLSpriteDrawing.h"

#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLTexture.h"
#include "ZoduDideruz/GLToolkit/YGLYIntPointValue.h"
#include "ZoduDideruz/GLToolkit/YGLYPointValue.h"

#include "RizuDuvadudova/YNumber.h"

#include <cmath>

const YClassName HVGLCursor::kClassName = "HVGLCursor";

YSmartPtr<HVGLCursor> HVGLCursor::create(YGLRenderManager* manager)
{
    YSmartPtr<HVGLCursor> cursor = YMake<HVGLCursor>();
    cursor->setDefaultsFromRenderManager(manager);
    // Applied directly instead of submitted, so the cursor is hidden from the start and not only
    // after the next update.
    cursor->applyVisible(false);
    return cursor;
}

void* HVGLCursor::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLSprite::cast(name);
}

// A null value or one of another type resets the property to its default and still counts as
// handled. Keys not listed here go to the sprite.
bool HVGLCursor::setValueForProperty(YObject* value, int32_t key)
{
    switch (key) {
    case kHotSpotKey: {
        const YGLYIntPointValue* point = YCastPtr<YGLYIntPointValue>(value);
        hotSpot_ = point ? point->value() : YIntPoint{0, 0};
        return true;
    }
    case kScaleKey: {
        const YNumber* number = YCastPtr<YNumber>(value);
        scale_ = number ? number->floatValue() : 1.0f;
        return true;
    }
    case kPositionKey: {
        const YGLYPointValue* point = YCastPtr<YGLYPointValue>(value);
        position_ = point ? point->value() : YPoint{0, 0};
        return true;
    }
    default:
        return YGLSprite::setValueForProperty(value, key);
    }
}

YSmartPtr<YObject> HVGLCursor::valueForProperty(int32_t key) const
{
    switch (key) {
    case kHotSpotKey:
        return YGLYIntPointValue::create(hotSpot_);
    case kScaleKey:
        return YNumber::numberWithFloat(scale_);
    case kPositionKey:
        return YGLYPointValue::create(position_);
    default:
        return YGLSprite::valueForProperty(key);
    }
}

YIntPoint HVGLCursor::hotSpot() const
{
    YGLRenderManager* manager = renderManager();
    // Asks for the newest submitted value first, so a caller reads back what it has just set.
    // Without a manager or a held value the applied field answers.
    YSmartPtr<YGLYIntPointValue> value =
        manager ? manager->propertyValue<YGLYIntPointValue>(this, kHotSpotKey) : nullptr;
    return value ? value->value() : hotSpot_;
}

YPoint HVGLCursor::position() const
{
    YGLRenderManager* manager = renderManager();
    YSmartPtr<YGLYPointValue> value =
        manager ? manager->propertyValue<YGLYPointValue>(this, kPositionKey) : nullptr;
    return value ? value->value() : position_;
}

float HVGLCursor::scale() const
{
    YGLRenderManager* manager = renderManager();
    YSmartPtr<YNumber> value = manager ? manager->propertyValue<YNumber>(this, kScaleKey) : nullptr;
    return value ? value->floatValue() : scale_;
}

void HVGLCursor::setHotSpot(YIntPoint hotSpot)
{
    // Only submits: hotSpot_, and with it the drawing, changes once the value is applied.
    submitProperty(YGLYIntPointValue::create(hotSpot).get(), kHotSpotKey);
}
void HVGLCursor::setScale(float scale)
{
    submitProperty(YNumber::numberWithFloat(scale).get(), kScaleKey);
}
void HVGLCursor::setPosition(YPoint position)
{
    submitProperty(YGLYPointValue::create(position).get(), kPositionKey);
}

void HVGLCursor::render(YGLRenderInfo* info)
{
    if (!info || !HVGLCanDrawTexture(this)) return;
    YGLTexture* texture = appliedTexture();
    YIntSize pixels = texture->size();
    // The drawn size is cut to whole points, so 15 pixels at scale 0.5 give 7. The hot spot's
    // offset below is not cut.
    double w = std::trunc(double(pixels.width) * scale_), h = std::trunc(double(pixels.height) * scale_);
    // The hot spot counts from the top, the scene upwards: the image hangs below the point.
    YRect quad{placement_.x - double(hotSpot_.x) * scale_, placement_.y - (h - double(hotSpot_.y) * scale_),
               w, h};
    drawTexturedQuad(info, appliedModel(), appliedEffect(), texture, HVGLPassRect(this, quad),
                     appliedAlpha());
}

// This and the four tests below refuse every point, whatever the frame, so events reach the sprite
// underneath.
bool HVGLCursor::hitTestTouch(YGLTouch*)
{
    return false;
}
bool HVGLCursor::hitTestMouse(YGLMouseEvent*)
{
    return false;
}
bool HVGLCursor::hitTestEvent(YGLHiLevelEvent*)
{
    return false;
}
bool HVGLCursor::hitTestPoint(YPoint)
{
    return false;
}
bool HVGLCursor::hitTestAppliedPoint(YPoint)
{
    return false;
}
