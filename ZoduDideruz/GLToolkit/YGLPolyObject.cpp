/*
 * Connects a shaded object to the model it draws. The public setters submit the model as a
 * property, and setValueForProperty later stores it through applyModel, which also attaches it and
 * updates the bounding box. The counts read the pending model, so they can be ahead of
 * appliedModel().
 */
#include "ZoduDideruz/GLToolkit/YGLPolyObject.h"

#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLVertexRepo.h"

const YClassName YGLPolyObject::kClassName = "YGLPolyObject";

YGLPolyObject::~YGLPolyObject() { handOver(model_); }

void* YGLPolyObject::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLShadedObject::cast(name);
}

bool YGLPolyObject::setValueForProperty(YObject* value, int32_t key)
{
    if (key == kModelKey) {
        applyModel(YCastPtr<YGLModel>(value));
        return true;
    }
    return YGLShadedObject::setValueForProperty(value, key);
}

YSmartPtr<YObject> YGLPolyObject::valueForProperty(int32_t key) const
{
    if (key == kModelKey) return model_;
    return YGLShadedObject::valueForProperty(key);
}

void YGLPolyObject::applyModel(YGLModel* model)
{
    model_ = model;
    if (!model) {
        applyBoundingBox(YGLBBox());
        return;
    }
    YGLRenderManager* manager = renderManager();
    // Without a render manager or state manager the model is stored but not attached here.
    if (YGLStateManager* states = manager ? manager->stateManager() : nullptr) model->attach(states);
    // A model whose box is zero leaves the object's current bounding box in place.
    if (!model->boundingBox().isZero()) applyBoundingBox(model->boundingBox());
}

void YGLPolyObject::setModel(YGLModel* model) { submitProperty(model, kModelKey); }

void YGLPolyObject::setModelByKey(int32_t number)
{
    YGLRenderManager* manager = renderManager();
    YGLVertexRepo* repo = manager ? manager->vertexRepo() : nullptr;
    // With no manager or repository this submits null, which clears the model.
    setModel(repo ? repo->modelForNumber(number).get() : nullptr);
}

void YGLPolyObject::setModelByModelKey(YGLModelKey* key)
{
    YGLRenderManager* manager = renderManager();
    YGLVertexRepo* repo = manager ? manager->vertexRepo() : nullptr;
    setModel(repo ? repo->modelForKey(key).get() : nullptr);
}

YSmartPtr<YGLModel> YGLPolyObject::pendingModel() const { return YCast<YGLModel>(pendingProperty(kModelKey).get()); }

int32_t YGLPolyObject::vertexCount() const
{
    YSmartPtr<YGLModel> model = pendingModel();
    int32_t floats = model ? model->settings().floatsPerVertex : 0;
    // A trailing part of a vertex is not counted: 80 floats at 5 per vertex give 16, and so do 83.
    // The check also prevents a division by zero.
    return floats > 0 ? int32_t(model->vertices().size() / size_t(floats)) : 0;
}

int32_t YGLPolyObject::triangleCount() const
{
    YSmartPtr<YGLModel> model = pendingModel();
    return model ? int32_t(model->indices().size() / 3) : 0;
}
