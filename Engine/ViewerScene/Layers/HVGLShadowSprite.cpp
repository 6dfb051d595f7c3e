/*
 * Draws a stretched ring from a fixed model and two values worked out from the bitmap. The model
 * has to be in the vertex repo under its key, since render() draws nothing without one.
 * applyBitmap() turns the bitmap's size and the applied scales into the border and the texture
 * step, and render() hands both to the effect along with the matrices made from the applied frame.
 */
#include "Engine/ViewerScene/Layers/HVGLShadowSprite.h"

#include "ZoduDideruz/GLToolkit/YGLEffect.h"
#include "ZoduDideruz/GLToolkit/YGLModel.h"
#include "ZoduDideruz/GLToolkit/YGLModelSettings.h"
#include "ZoduDideruz/GLToolkit/YGLProgram.h"
#include "ZoduDideruz/GLToolkit/YGLRenderInfo.h"
#include "ZoduDideruz/GLToolkit/YGLSpriteModelDrawing.h"
#include "ZoduDideruz/GLToolkit/YGLTexture.h"
#include "ZoduDideruz/GLToolkit/YGLVertexRepo.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"

#include <cmath>

const YClassName HVGLShadowSprite::kClassName = "HVGLShadowSprite";

namespace {

// (px, py) the frame's corner, (ox, oy) where the border pushes it, (s, t) the texture
// coordinate, (ds, dt) where the texture offset moves it.
const float kShadowVertices[16 * 8] = {
    1, 1, 1, 1, 1, 0, 0, 0,
    1, 0, 1, -1, 1, 1, 0, 0,
    0, 0, -1, -1, 0, 1, 0, 0,
    0, 1, -1, 1, 0, 0, 0, 0,
    1, 0, 0, -1, 0.5f, 1, 1, 0,
    0, 0, 0, -1, 0.5f, 1, -1, 0,
    1, 1, 1, 0, 1, 0.5f, 0, -1,
    1, 0, 1, 0, 1, 0.5f, 0, 1,
    1, 1, 0, 1, 0.5f, 0, 1, 0,
    0, 1, 0, 1, 0.5f, 0, -1, 0,
    0, 0, -1, 0, 0, 0.5f, 0, 1,
    0, 1, -1, 0, 0, 0.5f, 0, -1,
    1, 1, 0, 0, 0.5f, 0.5f, 1, -1,
    0, 1, 0, 0, 0.5f, 0.5f, -1, -1,
    1, 0, 0, 0, 0.5f, 0.5f, 1, 1,
    0, 0, 0, 0, 0.5f, 0.5f, -1, 1,
};

// Three indices a triangle, two triangles a quad: 14, 15, 5 and 4, for example, make the edge
// along y = 0. Vertices 12 to 15 are the frame's corners without a push, and no triangle is made
// of those alone, which keeps the middle open.
const uint32_t kShadowIndices[48] = {7,  14, 4,  7,  4,  1, 14, 15, 5,  14, 5,  4,  15, 10, 2,  15,
                                     2,  5,  6,  12, 14, 6, 14, 7,  13, 11, 10, 13, 10, 15, 0,  8,
                                     12, 0,  12, 6,  8,  9, 13, 8,  13, 12, 9,  3,  11, 9,  11, 13};

} // namespace

YSmartPtr<HVGLShadowSprite> HVGLShadowSprite::create(YGLRenderManager* manager)
{
    YSmartPtr<HVGLShadowSprite> sprite = YMake<HVGLShadowSprite>();
    sprite->setDefaultsFromRenderManager(manager);
    return sprite;
}

void* HVGLShadowSprite::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLSprite::cast(name);
}

void HVGLShadowSprite::setDefaultsFromRenderManager(YGLRenderManager* manager)
{
    setRenderManager(manager);
    setModelByKey(kShadowModel);
    setEffectByKey(kShadowEffect);
}

YSmartPtr<YGLModel> HVGLShadowSprite::makeShadowModel()
{
    YGLModelSettings settings;
    settings.key = kShadowModel;
    settings.floatsPerVertex = 8;
    settings.componentCounts[YGLModelSettings::kVertex] = 4;
    settings.componentCounts[YGLModelSettings::kTexCoord] = 4;
    return YGLModel::createWithData(kShadowVertices, 16 * 8, kShadowIndices, 48, false, settings);
}

void HVGLShadowSprite::registerShadowModel(YGLVertexRepo* repo)
{
    // A model already held under this key stays, so a second call adds nothing; a null repo is
    // ignored.
    if (repo && !repo->modelForNumber(kShadowModel)) repo->addModel(makeShadowModel().get());
}

void HVGLShadowSprite::applyBitmap(YBitmap* bitmap)
{
    YGLSprite::applyBitmap(bitmap);
    // Without a bitmap the earlier border and texture step stay as they were.
    if (!bitmap) return;
    double w = double(bitmap->size().width), h = double(bitmap->size().height);
    double c = appliedContentsScale(), b = appliedBitmapScale();
    // Written as !(x > 0) so that a NaN scale is turned away along with zero and negative values,
    // before anything is divided by them.
    if (!(w > 0) || !(h > 0) || !(c > 0) || !(b > 0)) return;
    double r = c / b;
    // r is the bitmap's pixels per point, so this is half the bitmap less half a point, rounded to
    // whole points. 41 pixels at r = 1 give 20; 20 pixels at r = 2 give 4.5, rounded to 5.
    border_ = {std::round((w - r) / (2 * r)), std::round((h - r) / (2 * r))};
    textureOffset_ = {c / (2 * w), c / (2 * h)};
}

void HVGLShadowSprite::render(YGLRenderInfo* info)
{
    YGLTexture* texture = appliedTexture();
    YGLModel* model = appliedModel();
    YGLEffect* effect = appliedEffect();
    if (!info || !texture || !texture->isFilled() || !model || !model->vertexBuffer() || !effect ||
        !effect->program())
        return;
    YRect f = appliedFrame();
    YPoint offset = frameOffset(), view = viewportOrigin();
    YGLMatrix4 quad = YGLMatrix4::makeScaleTranslate(float(f.width), float(f.height), 1,
                                                     float(f.x + offset.x - view.x), float(f.y + offset.y - view.y), 0);
    // p leaves out the world matrix and the frame's scaling, which go into mvp only; the effect is
    // given both.
    YGLMatrix4 p = YGLMatrix4::product(info->contextTransform, treeProjection());
    YGLMatrix4 mvp = YGLMatrix4::product(p, YGLMatrix4::product(worldMatrix(), quad));
    // The effect's colour value carries no colour here: its four floats are the border and the
    // texture step, the amounts that go with the two directions stored in each vertex.
    const float color[4] = {float(border_.x), float(border_.y), float(textureOffset_.x), float(textureOffset_.y)};
    YGLProgram* program = effect->program();
    program->activate();
    effect->setMVPMatrix(mvp.m);
    effect->setPMatrix(p.m);
    effect->setColor(color);
    effect->setAlpha(appliedAlpha());
    effect->setMapTexture(texture, 0);
    YGLDrawModelTriangles(effect, model);
    program->deactivate();
}
