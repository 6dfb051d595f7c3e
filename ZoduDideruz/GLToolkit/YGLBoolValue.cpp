#include "ZoduDideruz/GLToolkit/YGLBoolValue.h"

const YClassName YGLBoolValue::kClassName = "YGLBoolValue";
