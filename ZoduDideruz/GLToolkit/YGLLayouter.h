#pragma once
// Places the children of a scene object. The kinds of layouter (rows, queues, grids) derive from
// it; a scene object with a layouter asks it for its own layout box and to place its children.

#include "ZoduDideruz/GLToolkit/YGLLayoutBox.h"

#include "RizuDuvadudova/YObject.h"

class YGLSceneObject;

class YGLLayouter : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    virtual YGLLayoutBox layoutBoxForObject(YGLSceneObject* object) = 0;
    virtual void layoutChildren(YGLSceneObject* object) = 0;

protected:
    YGLLayouter() = default;
};
