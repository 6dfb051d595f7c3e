#pragma once
// The GL math value types live with the GL scene toolkit; this header keeps older includes working.

#include "ZoduDideruz/GLToolkit/YGLVector4.h"
