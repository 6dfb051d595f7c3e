#include "ZoduDideruz/GLToolkit/YGLTouchCountedRecognizer.h"

const YClassName YGLTouchCountedRecognizer::kClassName = "YGLTouchCountedRecognizer";

void* YGLTouchCountedRecognizer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLMultiTouchRecognizer::cast(name);
}
