#pragma once
// Every sprite child, visible or not, fills the object: frame (0, 0, width, height), as it is.

#include "ZoduDideruz/GLToolkit/YGLLayouter.h"

class YGLLayouterSameAsParent : public YGLLayouter {
    Y_DECLARE_CLASS_NAME()
public:
    YGLLayouterSameAsParent() = default;
    void* cast(YClassName name) const override;

    YGLLayoutBox layoutBoxForObject(YGLSceneObject* object) override;
    void layoutChildren(YGLSceneObject* object) override;
};
