#pragma once
// The base of recognisers that work on touches: which touches count for them. On its own it
// recognises nothing.

#include "ZoduDideruz/GLToolkit/YGLGestureRecognizer.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YPoint.h"

class YGLTouch;

class YGLMultiTouchRecognizer : public YGLGestureRecognizer {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // Answers failed and changes nothing.
    int32_t processEvent(YGLMultiTouchEvent* event) override;

    // A touch counts while it has not ended and belongs to no object or to the view.
    bool acceptsTouch(const YGLTouch* touch) const;

protected:
    YGLMultiTouchRecognizer() = default;
    // The mean location of the touches, summed and divided in single precision; call with at
    // least one touch.
    static YPoint centroidOf(const YArray* touches);
};
