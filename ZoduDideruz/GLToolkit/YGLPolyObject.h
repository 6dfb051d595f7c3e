#pragma once
// A shaded object that draws a model (key 12), usually a shared one of the manager's vertex
// repository. Applying a model attaches it to the state manager (its vertex buffer) and makes
// its bounds the object's bounding box; no model clears the box.

#include "ZoduDideruz/GLToolkit/YGLModel.h"
#include "ZoduDideruz/GLToolkit/YGLShadedObject.h"

class YGLModelKey;

class YGLPolyObject : public YGLShadedObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kModelKey = 12;

    ~YGLPolyObject() override;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;

    virtual void setModel(YGLModel* model);
    // Of the newest submitted (else applied) model; 0 without one.
    virtual int32_t vertexCount() const;
    virtual int32_t triangleCount() const;

    // The repository's model of that number, or of that key (none clears the model).
    void setModelByKey(int32_t number);
    void setModelByModelKey(YGLModelKey* key);
    YGLModel* appliedModel() const { return model_.get(); }

protected:
    YGLPolyObject() = default;
    // The direct model setter of key 12.
    void applyModel(YGLModel* model);
    // Replaces the drawn model without touching the bounding box (the level choice).
    void replaceModel(YGLModel* model) { model_ = model; }
    YSmartPtr<YGLModel> pendingModel() const;

private:
    YSmartPtr<YGLModel> model_;
};
