/*
 * Draws a horizontal progress bar as four quads side by side: left cap, filled part, unfilled part
 * and right cap. Setters submit the value and the inverted flag as properties, and
 * setValueForProperty stores them as applied state. On each prepare pass buildGeometry turns that
 * state, the frame and the texture's size into vertices for the bar's own model.
 */
#include "ZoduDideruz/GLToolkit/YGLProgressBar.h"

#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLTexture.h"

#include "RizuDuvadudova/YNumber.h"

#include <algorithm>
#include <cmath>

const YClassName YGLProgressBar::kClassName = "YGLProgressBar";

namespace {

// Lower row vertices 0 to 7, upper row 8 to 15; each quad joins two neighbouring columns.
const uint32_t kProgressIndices[24] = {0, 1, 9, 9, 8, 0, 2, 3, 11, 11, 10, 2, 4, 5, 13, 13, 12, 4, 6, 7, 15, 15, 14, 6};

} // namespace

YSmartPtr<YGLProgressBar> YGLProgressBar::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLProgressBar> bar = YMake<YGLProgressBar>();
    bar->setDefaultsFromRenderManager(manager);
    return bar;
}

void* YGLProgressBar::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLBar::cast(name);
}

bool YGLProgressBar::setValueForProperty(YObject* value, int32_t key)
{
    const YNumber* number = YCastPtr<YNumber>(value);
    if (key == kValueKey) {
        // Without a number the value becomes 0, and the inverted flag below becomes false.
        value_ = number ? number->floatValue() : 0.0f;
        return true;
    }
    if (key == kInvertedKey) {
        inverted_ = number && number->boolValue();
        return true;
    }
    return YGLBar::setValueForProperty(value, key);
}

YSmartPtr<YObject> YGLProgressBar::valueForProperty(int32_t key) const
{
    if (key == kValueKey) return YNumber::numberWithFloat(value_);
    if (key == kInvertedKey) return YNumber::numberWithBool(inverted_);
    return YGLBar::valueForProperty(key);
}

void YGLProgressBar::setDefaultsFromRenderManager(YGLRenderManager* manager)
{
    YGLBar::setDefaultsFromRenderManager(manager);
    // 16 vertices of 5 floats make the 80 floats that prepare writes; 24 indices make two
    // triangles for each of the four quads.
    makeOwnModel(16, kProgressIndices, 24);
    const float slices[4] = {0.42f, 0.42f, 0.58f, 0.58f};
    applySlices(slices);
}

// Calls YGLControl directly, past YGLBar; the vertices follow the frame in prepare instead.
void YGLProgressBar::applyFrame(YRect frame) { YGLControl::applyFrame(frame); }

void YGLProgressBar::applyBitmap(YBitmap* bitmap) { YGLControl::applyBitmap(bitmap); }

void YGLProgressBar::buildGeometry(int64_t textureWidth, float out[80]) const
{
    const float* T = appliedTextureCoordinates();
    // The texture's width in points: 80 pixels at a contents scale of 2 give 40.
    const double tw = double(textureWidth) / appliedContentsScale();
    const double v = inverted_ ? 1 - value_ : value_;
    // Cap widths come from the texture, not the frame, so the caps keep their size when the bar
    // grows. With tw = 40, T[0] = 0.25 and T[3] = 0.75, both are 10.
    const double L = std::trunc(T[0] * tw), R = std::trunc((1 - T[3]) * tw);
    YRect f = appliedFrame();
    const double W = std::trunc(f.width), H = std::trunc(f.height);
    // The boundary moves only between the caps. With W = 200 and caps of 10, v = 0.5 gives 100; v
    // = 0 gives 10 and v = 1 gives 190, where one middle quad has no width.
    const double F = std::trunc((W - L - R) * v + L);
    // The filled part samples left of the texture's middle and the unfilled part right of it, each
    // staying one point away. For m = 0.5 and tw = 40 they stop at 0.475 and 0.525.
    const double m = (T[1] + T[2]) * 0.5, e = 1 / tw;
    const double xs[8] = {0, L, L, F, F, W - R, W - R, W};
    const double ss[8] = {0, T[0], T[1], m - e, m + e, T[2], T[3], 1};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 8; ++column) {
            // Row 0 fills vertices 0 to 7 and row 1 fills 8 to 15, the order kProgressIndices
            // relies on.
            float* p = out + (row * 8 + column) * 5;
            p[0] = float(xs[column]);
            p[1] = row ? float(H) : 0.0f;
            p[2] = 0;
            p[3] = float(ss[column]);
            // The bitmap's top row at the bar's top, as the plain bar draws it.
            p[4] = row ? 0.0f : 1.0f;
        }
}

YGLMatrix4 YGLProgressBar::prepare(YGLPrepareInfo* info)
{
    YGLMatrix4 world = YGLBar::prepare(info);
    if (!isVertical() && isVisibleApplied() && canDraw()) {
        float floats[80];
        buildGeometry(appliedTexture()->size().width, floats);
        updateOwnModel(floats, 80);
    }
    return world;
}

float YGLProgressBar::value() const
{
    // Reads the pending property, so a value just submitted is seen before it is applied.
    YSmartPtr<YNumber> number = YCast<YNumber>(pendingProperty(kValueKey).get());
    return number ? number->floatValue() : 0.0f;
}

void YGLProgressBar::setValue(float value)
{
    submitProperty(YNumber::numberWithFloat(std::clamp(value, 0.0f, 1.0f)).get(), kValueKey);
}

void YGLProgressBar::animateValue(float target, float duration, float delay)
{
    // The animation starts from value(), the pending value at the time of the call.
    submitAnimation(YNumber::numberWithFloat(value()).get(), YNumber::numberWithFloat(target).get(), kValueKey,
                    duration, delay);
}

bool YGLProgressBar::isInverted() const
{
    YSmartPtr<YNumber> number = YCast<YNumber>(pendingProperty(kInvertedKey).get());
    return number ? number->boolValue() : inverted_;
}

void YGLProgressBar::setInverted(bool inverted)
{
    submitProperty(YNumber::numberWithBool(inverted).get(), kInvertedKey);
}
