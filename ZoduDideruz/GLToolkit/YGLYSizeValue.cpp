/*
 * Defines the class name that the header only declares.
 */
#include "ZoduDideruz/GLToolkit/YGLYSizeValue.h"

const YClassName YGLYSizeValue::kClassName = "YGLYSizeValue";
