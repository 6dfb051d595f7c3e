#pragma once
// A rotation as a quaternion; transform values accept it as an animation target and blend their
// rotation toward it.

#include "ZoduDideruz/GLToolkit/YGLPlainValue.h"
#include "ZoduDideruz/GLToolkit/YGLQuaternion.h"

class YGLQuaternionValue : public YGLPlainValue<YGLQuaternionValue, YGLQuaternion> {
public:
    static const YClassName kClassName;

    using YGLPlainValue::YGLPlainValue;
    static YSmartPtr<YGLQuaternionValue> create(const YGLQuaternion& value) { return YMake<YGLQuaternionValue>(value); }
};
