/*
 * Fills the sprite's frame with one colour and can swallow high-level events on their way through.
 * The colour arrives as a property and is stored premultiplied, and render() scales it by the
 * sprite's alpha and the dimming factor for each draw. It needs no texture, so it issues its own
 * draw call through the flat effect instead of using the sprite's textured quad. Dimming and
 * blocking are plain switches that take effect at the next draw or event.
 */
#include "Engine/ViewerScene/Widgets/HVGLDimmer.h"

#include "Engine/ViewerScene/Widgets/HVGLSpriteDrawing.h"

#include "ZoduDideruz/GLToolkit/YGLEffect.h"
#include "ZoduDideruz/GLToolkit/YGLHiLevelEvent.h"
#include "ZoduDideruz/GLToolkit/YGLModel.h"
#include "ZoduDideruz/GLToolkit/YGLProgram.h"
#include "ZoduDideruz/GLToolkit/YGLRenderInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLVertexBuffer.h"
#include "ZoduDideruz/GLToolkit/YGLVertexRepo.h"

#include "ZoduDideruz/Bitmap/YColor.h"

const YClassName HVGLDimmer::kClassName = "HVGLDimmer";

namespace {

// The flat-colour effect of the shader repository.
constexpr int32_t kFlatEffect = 4;

} // namespace

YSmartPtr<HVGLDimmer> HVGLDimmer::create(YGLRenderManager* manager)
{
    YSmartPtr<HVGLDimmer> dimmer = YMake<HVGLDimmer>();
    dimmer->setDefaultsFromRenderManager(manager);
    return dimmer;
}

void* HVGLDimmer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLSprite::cast(name);
}

void HVGLDimmer::setDefaultsFromRenderManager(YGLRenderManager* manager)
{
    // Replaces the sprite's defaults without calling them: the model and effect chosen here are
    // the ones render() looks up.
    setRenderManager(manager);
    setModelByKey(YGLVertexRepo::kFlippedQuad);
    setEffectByKey(kFlatEffect);
}

bool HVGLDimmer::setValueForProperty(YObject* value, int32_t key)
{
    if (key != kColorKey) return YGLSprite::setValueForProperty(value, key);
    applyColor(YCastPtr<YColor>(value));
    return true;
}

void HVGLDimmer::setColor(YColor* color)
{
    submitProperty(color, kColorKey);
}

void HVGLDimmer::applyColor(const YColor* color)
{
    // Cleared first, so a null colour, or a property value that is not a YColor, leaves it fully
    // transparent.
    color_ = {0, 0, 0, 0};
    if (color) color->premultipliedComponents(color_.data());
}

void HVGLDimmer::render(YGLRenderInfo* info)
{
    YGLRenderManager* manager = renderManager();
    YGLModel* model = appliedModel();
    YGLEffect* effect = appliedEffect();
    // Everything dereferenced below is checked here, so a dimmer that is not fully set up draws
    // nothing.
    if (!info || !manager || !manager->stateManager() || !model || !model->vertexBuffer() || !effect ||
        !effect->program())
        return;
    YRect quad = HVGLPassRect(this, appliedFrame());
    // Stretches the unit quad to the rectangle's size, then moves it to its origin: for {8, 4, 40,
    // 30} the corner (1, 1) lands on (48, 34). The world matrix is applied after that.
    YGLMatrix4 modelMatrix = YGLMatrix4::product(
        worldMatrix(), YGLMatrix4::makeScaleTranslate(float(quad.width), float(quad.height), 1, float(quad.x),
                                                      float(quad.y), 0));
    YGLMatrix4 mvp =
        YGLMatrix4::product(YGLMatrix4::product(info->contextTransform, treeProjection()), modelMatrix);
    // All four channels are scaled alike because the colour is premultiplied; scaling alpha alone
    // would make it too bright. Dimmed at alpha 0.5, the factor is 0.7 * 0.5 = 0.35.
    float k = (dimmed_ ? kDimmedFraction : 1.0f) * appliedAlpha();
    const float color[4] = {k * color_[0], k * color_[1], k * color_[2], k * color_[3]};
    YGLProgram* program = effect->program();
    // In OpenGL, uniforms go to the active program and vertex attributes take the buffer bound at
    // that moment. So the program is activated before the matrix and colour are set, and the
    // buffer is bound before it is connected.
    program->activate();
    effect->setMVPMatrix(mvp.m);
    effect->setColor(color);
    YGLVertexBuffer* buffer = model->vertexBuffer();
    buffer->bind();
    buffer->connectToEffect(effect, 0);
    program->willDraw();
    buffer->draw(4);
    program->didDraw();
    program->deactivate();
}

void HVGLDimmer::handleEvent(YGLHiLevelEvent* event)
{
    // Taken: the event goes no further than the dimmer.
    if (blocksGestures_) return;
    YGLSprite::handleEvent(event);
}
