/*
 * Fills the parameter block through one set of assignments, whether the values are the defaults or
 * the caller's.
 */
#include "ZoduDideruz/GLToolkit/YGLContextParams.h"

void YGLContextParams::initDefaults()
{
    // The fifth value lands in integers[3], so the defaults leave the integers at 0, 0, 0, 1.
    init(0, 0, 0, 0, 1, false, false, false, false, 1.0f, 1.0f, 1.0f);
}

void YGLContextParams::init(int32_t api, int32_t i2, int32_t i3, int32_t i4, int32_t i5, bool depth, bool f2,
                            bool f3, bool f4, float contents, float bitmap, float text)
{
    graphicsAPI = api;
    integers[0] = i2;
    integers[1] = i3;
    integers[2] = i4;
    integers[3] = i5;
    depthBuffer = depth;
    flags[0] = f2;
    flags[1] = f3;
    flags[2] = f4;
    contentsScale = contents;
    bitmapScale = bitmap;
    textScale = text;
}
