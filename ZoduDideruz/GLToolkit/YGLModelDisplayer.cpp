/*
 * Keeps three drawing options as numbered properties and uses them in one draw call. The setters
 * box their value as a YNumber and pass it to submitProperty. The getters prefer a number from
 * pendingProperty and fall back to the member, so a caller can read back a value that render does
 * not use yet. Here only setValueForProperty writes the members, and render reads nothing but
 * those and the applied model, effect and texture. Keys other than the three go on to
 * YGLTexturedObject.
 */
#include "ZoduDideruz/GLToolkit/YGLModelDisplayer.h"

#include "ZoduDideruz/GLToolkit/YGLEffect.h"
#include "ZoduDideruz/GLToolkit/YGLProgram.h"
#include "ZoduDideruz/GLToolkit/YGLRenderInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"

#include "RizuDuvadudova/YNumber.h"

const YClassName YGLModelDisplayer::kClassName = "YGLModelDisplayer";

namespace {

constexpr YGLPolygonType kLines = 1;
constexpr YGLPolygonType kLineStrip = 2;

} // namespace

YSmartPtr<YGLModelDisplayer> YGLModelDisplayer::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLModelDisplayer> displayer = YMake<YGLModelDisplayer>();
    displayer->setDefaultsFromRenderManager(manager);
    return displayer;
}

void* YGLModelDisplayer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLTexturedObject::cast(name);
}

bool YGLModelDisplayer::setValueForProperty(YObject* value, int32_t key)
{
    // A value that yields no YNumber puts the option back to its default: triangles (4), width 0,
    // offset off. These match the initial values of the members and must change together with
    // them.
    const YNumber* number = YCastPtr<YNumber>(value);
    switch (key) {
    case kPolygonTypeKey: polygonType_ = number ? number->intValue() : 4; return true;
    case kLineWidthKey: lineWidth_ = number ? number->floatValue() : 0; return true;
    case kPolygonOffsetKey: polygonOffset_ = number && number->boolValue(); return true;
    default: return YGLTexturedObject::setValueForProperty(value, key);
    }
}

YSmartPtr<YObject> YGLModelDisplayer::valueForProperty(int32_t key) const
{
    switch (key) {
    case kPolygonTypeKey: return YNumber::numberWithInt(polygonType_);
    case kLineWidthKey: return YNumber::numberWithFloat(lineWidth_);
    case kPolygonOffsetKey: return YNumber::numberWithBool(polygonOffset_);
    default: return YGLTexturedObject::valueForProperty(key);
    }
}

YGLPolygonType YGLModelDisplayer::polygonType() const
{
    // The pending number wins over the member, so with 4 applied and 1 pending this answers 1
    // while render still draws with 4.
    YSmartPtr<YNumber> number = YCast<YNumber>(pendingProperty(kPolygonTypeKey).get());
    return number ? number->intValue() : polygonType_;
}

void YGLModelDisplayer::setPolygonType(YGLPolygonType type)
{
    submitProperty(YNumber::numberWithInt(type).get(), kPolygonTypeKey);
}

float YGLModelDisplayer::lineWidth() const
{
    YSmartPtr<YNumber> number = YCast<YNumber>(pendingProperty(kLineWidthKey).get());
    return number ? number->floatValue() : lineWidth_;
}

void YGLModelDisplayer::setLineWidth(float width)
{
    submitProperty(YNumber::numberWithFloat(width).get(), kLineWidthKey);
}

bool YGLModelDisplayer::usesPolygonOffset() const
{
    YSmartPtr<YNumber> number = YCast<YNumber>(pendingProperty(kPolygonOffsetKey).get());
    return number ? number->boolValue() : polygonOffset_;
}

void YGLModelDisplayer::setUsesPolygonOffset(bool on)
{
    submitProperty(YNumber::numberWithBool(on).get(), kPolygonOffsetKey);
}

void YGLModelDisplayer::render(YGLRenderInfo* info)
{
    YGLModel* model = appliedModel();
    YGLEffect* effect = appliedEffect();
    YGLRenderManager* manager = renderManager();
    YGLStateManager* states = manager ? manager->stateManager() : nullptr;
    // Everything the draw needs is checked before the first state change, so an early return
    // leaves no program active.
    if (!info || !states || !model || !effect || !effect->program()) return;
    // The model is attached on the first draw that finds it without a vertex buffer; if that
    // fails, this draw is skipped and the next one tries again.
    if (!model->vertexBuffer() && !model->attach(states)) return;
    YGLProgram* program = effect->program();
    // The program is activated before the effect gets its texture and matrices, because OpenGL
    // uniform calls write to the program in use.
    program->activate();
    YGLTexture* texture = appliedTexture();
    if (texture && texture->isFilled()) effect->setMapTexture(texture, 0);
    effect->setMVMatrixAndNormal(worldMatrix().m);
    YGLMatrix4 mvp = YGLMatrix4::product(YGLMatrix4::product(info->contextTransform, treeProjection()), worldMatrix());
    effect->setMVPMatrix(mvp.m);
    YGLVertexBuffer* buffer = model->vertexBuffer();
    buffer->bind();
    buffer->connectToEffect(effect, 0);
    // The width is scaled from points to pixels: 2 points at contents scale 2 and render scale 1
    // give 4.
    if (polygonType_ == kLines || polygonType_ == kLineStrip)
        states->setLineWidth(lineWidth_ * appliedContentsScale() * info->renderScale);
    if (polygonOffset_) states->setPolygonOffset(true);
    program->willDraw();
    buffer->draw(polygonType_);
    program->didDraw();
    if (polygonOffset_) states->setPolygonOffset(false);
    program->deactivate();
}
