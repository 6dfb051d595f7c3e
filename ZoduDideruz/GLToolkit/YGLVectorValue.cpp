/*
 * Defines the class name; the component conversions sit inline in the header.
 */
#include "ZoduDideruz/GLToolkit/YGLVectorValue.h"

const YClassName YGLVectorValue::kClassName = "YGLVectorValue";
