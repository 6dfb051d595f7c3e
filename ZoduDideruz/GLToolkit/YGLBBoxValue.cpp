/*
 * Defines the class name declared by the bounding box value.
 */
#include "ZoduDideruz/GLToolkit/YGLBBoxValue.h"

const YClassName YGLBBoxValue::kClassName = "YGLBBoxValue";
