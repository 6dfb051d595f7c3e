/*
 * Draws a sprite's model by joining the placement and look held by the sprite to the effect, then
 * issuing one triangle draw from the model's vertex buffer.
 */
#include "ZoduDideruz/GLToolkit/YGLSpriteModelDrawing.h"

#include "ZoduDideruz/GLToolkit/YGLEffect.h"
#include "ZoduDideruz/GLToolkit/YGLModel.h"
#include "ZoduDideruz/GLToolkit/YGLProgram.h"
#include "ZoduDideruz/GLToolkit/YGLRenderInfo.h"
#include "ZoduDideruz/GLToolkit/YGLSprite.h"
#include "ZoduDideruz/GLToolkit/YGLVertexBuffer.h"

namespace {

constexpr YGLPolygonType kTriangles = 4;

} // namespace

void YGLDrawSpriteModel(const YGLSprite* sprite, YGLRenderInfo* info, YGLModel* model, YGLEffect* effect,
                        YGLTexture* texture, double x, double y, float scale)
{
    YPoint offset = sprite->frameOffset(), origin = sprite->viewportOrigin();
    // Vertices are scaled first, then moved: with scale 2, x 10, offset 5 and origin 1, a vertex
    // at x 2 lands at 18.
    YGLMatrix4 local = YGLMatrix4::makeScaleTranslate(scale, scale, 1, float(x + offset.x - origin.x),
                                                      float(y + offset.y - origin.y), 0);
    YGLMatrix4 mvp = YGLMatrix4::product(YGLMatrix4::product(info->contextTransform, sprite->treeProjection()),
                                         YGLMatrix4::product(sprite->worldMatrix(), local));
    YRect f = sprite->appliedFrame();
    float contents = sprite->appliedContentsScale();
    // One pixel as a fraction of the frame: 50 points at contents scale 2 give 1/100.
    const float pixelSize[2] = {float(1 / (f.width * contents)), float(1 / (f.height * contents))};
    YGLProgram* program = effect->program();
    // The program stays active from here until after the draw, as YGLDrawModelTriangles requires.
    program->activate();
    effect->setMVPMatrix(mvp.m);
    effect->setAlpha(sprite->appliedAlpha());
    effect->setPixelSize(pixelSize);
    effect->setMapTexture(texture, 0);
    YGLDrawModelTriangles(effect, model);
    program->deactivate();
}

void YGLDrawModelTriangles(YGLEffect* effect, YGLModel* model)
{
    YGLVertexBuffer* buffer = model->vertexBuffer();
    // Binding comes first because OpenGL attribute pointers refer to the buffer bound when they
    // are set.
    buffer->bind();
    buffer->connectToEffect(effect, 0);
    effect->program()->willDraw();
    buffer->draw(kTriangles);
    effect->program()->didDraw();
}
