/*
 * Holds the single definition of the rectangle value's class-name constant.
 */
#include "ZoduDideruz/GLToolkit/YGLRectValue.h"

const YClassName YGLRectValue::kClassName = "YGLRectValue";
