#include "bench/main/BenchGLContext.h"

#include <cstdlib>

namespace halvane::bench {

namespace {

BenchGLContext makeContext(int32_t width, int32_t height)
{
    BenchGLContext made;
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("LP_NUM_THREADS", "0", 1);
    // Without depth, as the viewer's window is made.
    made.platform = YGLEGLContext::create(width, height, nullptr, false);
    if (!made.platform) return made;
    made.platform->lock();
    YGLContextParams params;
    params.initDefaults();
    made.context = YGLOSXOpenGLContext::create(params, made.platform.get());
    return made;
}

} // namespace

BenchGLContext& benchGLContext(int32_t width, int32_t height)
{
    static BenchGLContext context = makeContext(width, height);
    return context;
}

} // namespace halvane::bench
