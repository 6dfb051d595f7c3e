/*
 * Draws a bitmap as three textured quads whose outer two keep a set width. Setters submit property
 * changes; setValueForProperty, applyFrame and applyBitmap store the applied values and call
 * rebuildGeometry, which writes twelve vertices into the model and, once there is one, its vertex
 * buffer. render then draws that model at the frame's origin. Subclasses can supply other geometry
 * through makeOwnModel, updateOwnModel and rebuildGeometry.
 */
#include "ZoduDideruz/GLToolkit/YGLBar.h"

#include "ZoduDideruz/GLToolkit/YGLEffect.h"
#include "ZoduDideruz/GLToolkit/YGLModel.h"
#include "ZoduDideruz/GLToolkit/YGLRenderInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLShaderRepo.h"
#include "ZoduDideruz/GLToolkit/YGLSpriteModelDrawing.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"
#include "ZoduDideruz/GLToolkit/YGLVectorValue.h"
#include "ZoduDideruz/GLToolkit/YGLVertexBuffer.h"

#include "RizuDuvadudova/YNumber.h"

const YClassName YGLBar::kClassName = "YGLBar";

namespace {

// Two triangles a quad. Neighbouring quads share no vertices because their texture coordinates
// differ at the seam: vertices 1 and 4 both lie at x = L but carry T[0] and T[1].
const uint32_t kBarIndices[18] = {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4, 8, 9, 10, 10, 11, 8};

// Null or an object that is not a number counts as 0.
float floatOf(YObject* value)
{
    const YNumber* number = YCastPtr<YNumber>(value);
    return number ? number->floatValue() : 0.0f;
}

} // namespace

YSmartPtr<YGLBar> YGLBar::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLBar> bar = YMake<YGLBar>();
    bar->setDefaultsFromRenderManager(manager);
    return bar;
}

void* YGLBar::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLControl::cast(name);
}

bool YGLBar::setValueForProperty(YObject* value, int32_t key)
{
    switch (key) {
    case kTextureCoordinatesKey: {
        const YGLVectorValue* vector = YCastPtr<YGLVectorValue>(value);
        // A null or foreign value sets all four slices to 0; it does not bring back their initial
        // values.
        YGLVector4 v = vector ? vector->value() : YGLVector4(0, 0, 0, 0);
        const float slices[4] = {v.x, v.y, v.z, vector ? v.w : 0.0f};
        applySlices(slices);
        return true;
    }
    case kLeftCapWidthKey:
        leftCap_ = floatOf(value);
        rebuildGeometry();
        return true;
    case kRightCapWidthKey:
        rightCap_ = floatOf(value);
        rebuildGeometry();
        return true;
    default:
        return YGLControl::setValueForProperty(value, key);
    }
}

void YGLBar::applySlices(const float slices[4])
{
    for (int i = 0; i < 4; ++i)
        slices_[i] = slices[i];
    rebuildGeometry();
}

void YGLBar::setDefaultsFromRenderManager(YGLRenderManager* manager)
{
    setRenderManager(manager);
    setEffectByKey(YGLShaderRepo::kTextureEffect);
    // 12 vertices of 5 floats are the 60 floats that rebuildGeometry writes; change these counts
    // together.
    makeOwnModel(12, kBarIndices, 18);
}

void YGLBar::makeOwnModel(uint32_t vertexCount, const uint32_t* indices, uint32_t indexCount)
{
    YGLModelSettings settings;
    settings.floatsPerVertex = int32_t(kFloatsPerVertex);
    settings.componentCounts[YGLModelSettings::kVertex] = 3;
    settings.componentCounts[YGLModelSettings::kTexCoord] = 2;
    settings.dynamicVertices = 1;
    // All vertices start at zero, so the quads have no area until rebuildGeometry first runs with
    // a texture.
    std::vector<float> vertices(size_t(vertexCount) * kFloatsPerVertex, 0.0f);
    std::vector<uint32_t> list(indices, indices + indexCount);
    // No box: the model must not take the place of the frame.
    applyModel(YGLModel::createAdopting(std::move(vertices), std::move(list), false, settings).get());
}

// The count is in floats, not vertices. Without a vertex buffer only the model's copy changes.
void YGLBar::updateOwnModel(const float* floats, uint32_t count)
{
    YGLModel* model = appliedModel();
    if (!model) return;
    model->setVerticesCopy(floats, count, false);
    if (YGLVertexBuffer* buffer = model->vertexBuffer()) {
        buffer->bind();
        buffer->updateVertices(floats, 0, count);
    }
}

bool YGLBar::canDraw()
{
    YGLTexture* texture = appliedTexture();
    YGLModel* model = appliedModel();
    YGLEffect* effect = appliedEffect();
    if (!texture || !texture->isFilled() || !model || !effect || !effect->program()) return false;
    YGLRenderManager* manager = renderManager();
    // The vertex buffer is made late, on the first draw check that finds a state manager; until
    // then the bar is not drawn.
    if (!model->vertexBuffer() && manager && manager->stateManager()) model->attach(manager->stateManager());
    return model->vertexBuffer() != nullptr;
}

void YGLBar::drawOwnModel(YGLRenderInfo* info, double x, double y, float scale)
{
    YGLDrawSpriteModel(this, info, appliedModel(), appliedEffect(), appliedTexture(), x, y, scale);
}

void YGLBar::render(YGLRenderInfo* info)
{
    if (!info || info->picking || !isVisibleApplied() || !canDraw()) return;
    YRect f = appliedFrame();
    // Scale 1, because the vertices are already in the frame's units.
    drawOwnModel(info, f.x, f.y, 1);
}

void YGLBar::applyFrame(YRect frame)
{
    // The base goes first, since rebuildGeometry reads the applied frame.
    YGLControl::applyFrame(frame);
    rebuildGeometry();
}

void YGLBar::applyBitmap(YBitmap* bitmap)
{
    // The base goes first here too: rebuildGeometry returns early without a texture.
    YGLControl::applyBitmap(bitmap);
    rebuildGeometry();
}

void YGLBar::rebuildGeometry()
{
    if (!appliedTexture()) return;
    YRect f = appliedFrame();
    const float W = float(f.width), H = float(f.height), L = leftCap_, R = rightCap_;
    const float* T = slices_;
    // For W = 100, L = 10 and R = 15 the quads span x 0..10, 10..85 and 85..100. The second
    // texture coordinate runs against y: 1 at y = 0 and 0 at y = H.
    const float floats[60] = {
        0, 0, 0, 0, 1,        L, 0, 0, T[0], 1,     L, H, 0, T[0], 0,     0, H, 0, 0, 0,
        L, 0, 0, T[1], 1,     W - R, 0, 0, T[2], 1, W - R, H, 0, T[2], 0, L, H, 0, T[1], 0,
        W - R, 0, 0, T[3], 1, W, 0, 0, 1, 1,        W, H, 0, 1, 0,        W - R, H, 0, T[3], 0,
    };
    updateOwnModel(floats, 60);
}

void YGLBar::setTextureCoordinates(float t0, float t1, float t2, float t3)
{
    // One value under one key, so the four slices change together.
    submitProperty(YGLVectorValue::create(YGLVector4(t0, t1, t2, t3)).get(), kTextureCoordinatesKey);
}

void YGLBar::setLeftCapWidth(float width) { submitProperty(YNumber::numberWithFloat(width).get(), kLeftCapWidthKey); }

void YGLBar::setRightCapWidth(float width) { submitProperty(YNumber::numberWithFloat(width).get(), kRightCapWidthKey); }
