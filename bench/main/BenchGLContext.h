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

// Made on the first call, on the calling thread, with a target of that size (later sizes are
// not looked at: the program has one context).
BenchGLContext& benchGLContext(int32_t width = 64, int32_t height = 64);

} // namespace halvane::bench
