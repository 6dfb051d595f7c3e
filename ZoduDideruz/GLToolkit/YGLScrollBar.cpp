/*
 * Draws the knob of a scroll indicator from a small model of its own. The applied knob length and
 * offset arrive through setValueForProperty; prepare then turns the length into twelve vertices in
 * texture pixels, and render places them by the offset and scales them down to points. A change of
 * length therefore needs a prepare pass before it shows, whereas the offset is read afresh at each
 * render.
 */
#include "ZoduDideruz/GLToolkit/YGLScrollBar.h"

#include "ZoduDideruz/GLToolkit/YGLModel.h"
#include "ZoduDideruz/GLToolkit/YGLRenderInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLTexture.h"

#include "RizuDuvadudova/YNumber.h"

const YClassName YGLScrollBar::kClassName = "YGLScrollBar";

namespace {

// Quads (0, 2, 10, 11) the first cap, (1, 7, 5, 3) the middle and (4, 6, 8, 9) the last cap,
// each listed round its corners.
const uint32_t kKnobIndices[18] = {0, 2, 10, 0, 10, 11, 4, 6, 8, 4, 8, 9, 1, 7, 5, 1, 5, 3};

} // namespace

YSmartPtr<YGLScrollBar> YGLScrollBar::create(YGLRenderManager* manager, bool vertical)
{
    YSmartPtr<YGLScrollBar> bar = YMake<YGLScrollBar>(vertical);
    bar->setDefaultsFromRenderManager(manager);
    return bar;
}

void* YGLScrollBar::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLBar::cast(name);
}

bool YGLScrollBar::setValueForProperty(YObject* value, int32_t key)
{
    if (key == kKnobLengthKey || key == kKnobOffsetKey) {
        // A null value or one that is not a number resets the field to 0.
        const YNumber* number = YCastPtr<YNumber>(value);
        (key == kKnobLengthKey ? knobLength_ : knobOffset_) = number ? number->floatValue() : 0.0f;
        return true;
    }
    return YGLBar::setValueForProperty(value, key);
}

YSmartPtr<YObject> YGLScrollBar::valueForProperty(int32_t key) const
{
    if (key == kKnobLengthKey) return YNumber::numberWithFloat(knobLength_);
    if (key == kKnobOffsetKey) return YNumber::numberWithFloat(knobOffset_);
    return YGLControl::valueForProperty(key);
}

void YGLScrollBar::setDefaultsFromRenderManager(YGLRenderManager* manager)
{
    YGLBar::setDefaultsFromRenderManager(manager);
    // Three quads of two triangles each make 18 indices over 12 vertices. The indices stay fixed;
    // prepare only rewrites the vertex floats.
    makeOwnModel(12, kKnobIndices, 18);
}

void YGLScrollBar::applyFrame(YRect frame) { YGLControl::applyFrame(frame); }

void YGLScrollBar::applyBitmap(YBitmap* bitmap) { YGLControl::applyBitmap(bitmap); }

// For a vertical knob of length 50 and a texture 8 wide and 20 high, T is 20, W is 8 and the along
// positions are 0, 10, 40 and 50: two caps of 10 and a middle of 30. With a length below T the
// start of the last cap falls before the end of the first, so the quads overlap.
void YGLScrollBar::knobVertices(YIntSize texture, float out[60]) const
{
    const bool vertical = isVertical();
    const float T = float(vertical ? texture.height : texture.width);
    const float W = float(vertical ? texture.width : texture.height);
    const float* s = appliedTextureCoordinates();
    // Along the axis: 0, the end of the first cap, the start of the last one, the knob's end.
    const float a[4] = {0, T / 2, knobLength_ - T / 2, knobLength_};
    // Per vertex: the along position, whether it lies at the far side across, and v.
    struct Corner {
        float along;
        bool far;
        float v;
        bool cap;
    };
    // The middle and the caps meet at the same positions but need different texture coordinates
    // there, so those corners are listed twice, as with entries 1 and 2.
    const Corner corners[12] = {
        {a[0], false, 0, true},    {a[1], false, s[2], false}, {a[1], false, s[3], true},
        {a[1], true, s[2], false}, {a[2], false, s[0], true},  {a[2], true, s[1], false},
        {a[3], false, 1, true},    {a[2], false, s[1], false}, {a[3], true, 1, true},
        {a[2], true, s[0], true},  {a[1], true, s[3], true},   {a[0], true, 0, true},
    };
    for (int i = 0; i < 12; ++i) {
        const Corner& c = corners[i];
        const float across = c.far ? W : 0;
        // Horizontal: caps u 0 -> 1 across, the middle 1 -> 0; vertical the other way round.
        const bool rising = c.cap != vertical;
        const float u = rising ? (c.far ? 1.0f : 0.0f) : (c.far ? 0.0f : 1.0f);
        // Five floats per vertex, x, y, z, u and v, hence 60 for the twelve.
        float* v = out + i * 5;
        v[0] = vertical ? across : c.along;
        v[1] = vertical ? c.along : across;
        v[2] = 0;
        v[3] = u;
        v[4] = c.v;
    }
}

YGLMatrix4 YGLScrollBar::prepare(YGLPrepareInfo* info)
{
    YGLMatrix4 world = YGLBar::prepare(info);
    // The texture is read only once canDraw has agreed, and a hidden knob keeps its old vertices.
    if (isVisibleApplied() && canDraw()) {
        float floats[60];
        knobVertices(appliedTexture()->size(), floats);
        updateOwnModel(floats, 60);
    }
    return world;
}

void YGLScrollBar::render(YGLRenderInfo* info)
{
    // Picking passes leave the knob out, so it takes no part in finding what lies under the
    // pointer.
    if (!info || info->picking || !isVisibleApplied() || appliedAlpha() <= 0 || !canDraw()) return;
    YRect f = appliedFrame();
    const float scale = appliedContentsScale();
    if (isVertical()) {
        // Texture pixels become points here: a texture 16 pixels wide at scale 2 covers 8 points,
        // so in a frame from 0 to 320 the knob starts at x 312.
        const double textureWidth = double(appliedTexture()->size().width) / scale;
        drawOwnModel(info, f.x + f.width - textureWidth, f.y + knobOffset_, 1 / scale);
    } else {
        drawOwnModel(info, f.x + knobOffset_, f.y, 1 / scale);
    }
}

// Answers with the pending value, which may be ahead of appliedKnobLength until the manager
// applies it.
float YGLScrollBar::knobLength() const
{
    YSmartPtr<YNumber> number = YCast<YNumber>(pendingProperty(kKnobLengthKey).get());
    return number ? number->floatValue() : 0.0f;
}

void YGLScrollBar::setKnobLength(float length)
{
    submitProperty(YNumber::numberWithFloat(length).get(), kKnobLengthKey);
}

float YGLScrollBar::knobOffset() const
{
    YSmartPtr<YNumber> number = YCast<YNumber>(pendingProperty(kKnobOffsetKey).get());
    return number ? number->floatValue() : 0.0f;
}

void YGLScrollBar::setKnobOffset(float offset)
{
    submitProperty(YNumber::numberWithFloat(offset).get(), kKnobOffsetKey);
}
