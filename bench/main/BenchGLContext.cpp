#include "bench/main/BenchGLContext.h"

#include <cstdlib>

namespace halvane::bench {

namespace {

BenchGLContext makeContext()
{
    BenchGLContext made;
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("LP_NUM_THREADS", "0", 1);
    made.platform = YGLEGLContext::create(64, 64);
    if (!made.platform) return made;
    made.platform->lock();
    YGLContextParams params;
    params.initDefaults();
    made.context = YGLOSXOpenGLContext::create(params, made.platform.get());
    return made;
}

} // namespace

BenchGLContext& benchGLContext()
{
    static BenchGLContext context = makeContext();
    return context;
}

} // namespace halvane::bench
