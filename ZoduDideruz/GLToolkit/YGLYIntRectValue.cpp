/*
 * Defines the class name that the header only declares.
 */
#include "ZoduDideruz/GLToolkit/YGLYIntRectValue.h"

const YClassName YGLYIntRectValue::kClassName = "YGLYIntRectValue";
