#pragma once
// Places every child one above the other from the top down: fixed heights as they are, flexible
// ones sharing what is left of the object's height (a share that may be negative when the fixed
// children are too tall), each placed across by the alignment. It leaves the shown-by-layout flags
// alone, and its box adds no margins or spacing.

#include "ZoduDideruz/GLToolkit/YGLLayouterBox.h"

class YGLLayouterStack : public YGLLayouterBox {
    Y_DECLARE_CLASS_NAME()
public:
    YGLLayouterStack() = default;
    void* cast(YClassName name) const override;

    YGLLayoutBox layoutBoxForObject(YGLSceneObject* object) override;
    void layoutChildren(YGLSceneObject* object) override;
};
