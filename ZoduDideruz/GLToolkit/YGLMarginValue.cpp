/*
 * Gives the class name declared in the header its one definition.
 */
#include "ZoduDideruz/GLToolkit/YGLMarginValue.h"

const YClassName YGLMarginValue::kClassName = "YGLMarginValue";
