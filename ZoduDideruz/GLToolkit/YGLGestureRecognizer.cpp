/*
 * Supplies the defaults shared by gesture recognisers: priority 0, a reset that touches only the
 * state, and delivery to the view.
 */
#include "ZoduDideruz/GLToolkit/YGLGestureRecognizer.h"

#include "ZoduDideruz/GLToolkit/YGLHiLevelEvent.h"
#include "ZoduDideruz/GLToolkit/YGLSceneObject.h"

const YClassName YGLGestureRecognizer::kClassName = "YGLGestureRecognizer";

void* YGLGestureRecognizer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLObject::cast(name);
}

int32_t YGLGestureRecognizer::priority() const { return 0; }

void YGLGestureRecognizer::reset() { state = kIdle; }

void YGLGestureRecognizer::sendToView(YGLHiLevelEvent* event)
{
    // The view is a plain pointer that is null once the recogniser is removed, and the event is
    // then dropped.
    if (view_ && event) view_->handleEvent(event);
}
