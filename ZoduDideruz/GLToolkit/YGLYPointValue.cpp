/*
 * Defines the class name that the header only declares.
 */
#include "ZoduDideruz/GLToolkit/YGLYPointValue.h"

const YClassName YGLYPointValue::kClassName = "YGLYPointValue";
