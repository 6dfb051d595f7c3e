/*
 * Gives a button a circular hit area whose diameter is a property of its own, set and animated
 * like other keys. Both hit tests go through one circle check and differ in whether they pass
 * pending or applied geometry.
 */
#include "ZoduDideruz/GLToolkit/YGLPageButton.h"

#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

#include "RizuDuvadudova/YNumber.h"

const YClassName YGLPageButton::kClassName = "YGLPageButton";

YSmartPtr<YGLPageButton> YGLPageButton::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLPageButton> button = YMake<YGLPageButton>();
    button->setDefaultsFromRenderManager(manager);
    return button;
}

void* YGLPageButton::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLButton::cast(name);
}

bool YGLPageButton::setValueForProperty(YObject* value, int32_t key)
{
    if (key != kHitDiameterKey) return YGLButton::setValueForProperty(value, key);
    const YNumber* number = YCastPtr<YNumber>(value);
    // A null or non-number value resets the diameter to 0, which leaves just the exact centre as a
    // hit.
    hitDiameter_ = number ? number->doubleValue() : 0.0;
    return true;
}

YSmartPtr<YObject> YGLPageButton::valueForProperty(int32_t key) const
{
    if (key == kHitDiameterKey) return YNumber::numberWithDouble(hitDiameter_);
    return YGLButton::valueForProperty(key);
}

double YGLPageButton::hitDiameter() const
{
    YGLRenderManager* manager = renderManager();
    YSmartPtr<YNumber> number = manager ? manager->propertyValue<YNumber>(this, kHitDiameterKey) : nullptr;
    return number ? number->doubleValue() : hitDiameter_;
}

void YGLPageButton::setHitDiameter(double diameter)
{
    submitProperty(YNumber::numberWithDouble(diameter).get(), kHitDiameterKey);
}

bool YGLPageButton::containsPoint(YPoint point, YRect frame, double diameter) const
{
    double dx = point.x - (frame.x + frame.width / 2);
    double dy = point.y - (frame.y + frame.height / 2);
    // Comparing squares avoids a root, and the rim counts as inside: with diameter 40, an offset
    // of (12, 16) gives 400 <= 400. The frame supplies only the centre, so a large diameter also
    // accepts points outside it.
    return dx * dx + dy * dy <= diameter * diameter / 4;
}

// The event's point taken into the button's drawn coordinates, as the sprite's own test does.
bool YGLPageButton::hitsCircle(YPoint point, YRect frame, double diameter) const
{
    // Both tests use the applied alpha, so a fully transparent button takes no hits even if a
    // pending change will show it.
    if (appliedAlpha() == 0) return false;
    YGLVector4 p(float(point.x), float(point.y), 0, 1);
    YGLMatrix4::inverse(worldTransform()).transformVector(p);
    YPoint offset = frameOffset();
    return containsPoint({p.x - offset.x, p.y - offset.y}, frame, diameter);
}

bool YGLPageButton::hitTestPoint(YPoint point) { return hitsCircle(point, frame(), hitDiameter()); }
bool YGLPageButton::hitTestAppliedPoint(YPoint point) { return hitsCircle(point, appliedFrame(), hitDiameter_); }
