/*
 * Defines the class name that the header only declares.
 */
#include "ZoduDideruz/GLToolkit/YGLYIntSizeValue.h"

const YClassName YGLYIntSizeValue::kClassName = "YGLYIntSizeValue";
