/*
 * Defines the class name that the header only declares.
 */
#include "ZoduDideruz/GLToolkit/YGLYIntPointValue.h"

const YClassName YGLYIntPointValue::kClassName = "YGLYIntPointValue";
