#pragma once
// A point of the 3-D scene that flat content follows: in every prepare pass that draws colours it
// works out where its own origin lands in window coordinates and reports the point to its
// listeners, in the order they were added. With the clip flag set, a point outside the viewport
// (give or take 0.0001) is not reported.

#include "ZoduDideruz/GLToolkit/YGLSceneObject.h"
#include "ZoduDideruz/GLToolkit/YGLVector4.h"

#include <vector>

class YGLProjection;

class YGLProjectionOrigin : public YGLSceneObject {
    Y_DECLARE_CLASS_NAME()
public:
    using Operation = void (YGLProjection::*)(YGLProjectionOrigin* origin, const YGLVector4& point);

    static YSmartPtr<YGLProjectionOrigin> create(YGLRenderManager* manager);
    void* cast(YClassName name) const override;

    YGLMatrix4 prepare(YGLPrepareInfo* info) override;

    // The target is not retained: a projection takes itself off when it lets its origin go.
    void addListener(YGLProjection* target, Operation operation);
    void removeListener(YGLProjection* target);

    bool clips = false;
    // Which of a projection's origins this is (a directed projection has three).
    int32_t index = 0;

private:
    struct Listener {
        YGLProjection* target;
        Operation operation;
    };
    std::vector<Listener> listeners_;
};
