#pragma once
// Holds the render manager's list of render trees, drawn in list order under the root. Its keys:
// 1 runs the manager's context callbacks on the drawing thread (the value is ignored); 3 replaces
// the tree list by the given array, keeping the common leading trees. Every key is accepted.

#include "ZoduDideruz/GLToolkit/YGLObject.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableArray.h"

class YGLRenderersHolder : public YGLObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kContextResetKey = 1;
    static constexpr int32_t kRenderersKey = 3;

    YGLRenderersHolder();
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;

    // The pending list, else the applied one.
    YSmartPtr<YArray> renderers() const;
    const YMutableArray* appliedRenderers() const { return renderers_.get(); }

private:
    void reconcile(const YArray* list);

    YSmartPtr<YMutableArray> renderers_;
};
