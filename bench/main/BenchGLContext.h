#pragma once
// One OpenGL context for a benchmark program: Mesa's llvmpipe through EGL without a display,
// current on the benchmark thread. Its parts are null when EGL cannot make one.

#include "ZoduDideruz/GLToolkit/OpenGL/Platform/Linux/YGLEGLContext.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOSXOpenGLContext.h"

namespace halvane::bench {

struct BenchGLContext {
    YSmartPtr<YGLEGLContext> platform;
    YSmartPtr<YGLOSXOpenGLContext> context;
};

// Made on the first call, on the calling thread.
BenchGLContext& benchGLContext();

} // namespace halvane::bench
