/*
 * Holds the single definition of the quaternion value's class-name constant.
 */
#include "ZoduDideruz/GLToolkit/YGLQuaternionValue.h"

const YClassName YGLQuaternionValue::kClassName = "YGLQuaternionValue";
