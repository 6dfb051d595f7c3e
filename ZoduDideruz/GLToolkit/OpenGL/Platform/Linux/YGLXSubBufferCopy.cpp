/*
 * Shows part of a window's back buffer through GLX, after a check that the display supports it.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/Platform/Linux/YGLXSubBufferCopy.h"

#include <epoxy/glx.h>

#include <algorithm>

bool YGLXSubBufferCopy::isAvailable(void* display)
{
    if (!display) return false;
    Display* x = static_cast<Display*>(display);
    int errorBase = 0, eventBase = 0;
    // Without GLX on the display there are no extensions to ask about.
    if (!glXQueryExtension(x, &errorBase, &eventBase)) return false;
    return epoxy_has_glx_extension(x, DefaultScreen(x), "GLX_MESA_copy_sub_buffer");
}

void YGLXSubBufferCopy::copy(void* display, uint64_t window, const YIntRect& rect, YIntSize windowSize)
{
    // Clips each edge by itself: x -5 with width 20 in a window 100 wide gives left 0 and right
    // 15, so 15 columns are copied.
    const int64_t left = std::max<int64_t>(rect.x, 0), bottom = std::max<int64_t>(rect.y, 0);
    const int64_t right = std::min(rect.x + rect.width, windowSize.width);
    const int64_t top = std::min(rect.y + rect.height, windowSize.height);
    if (!display || right <= left || top <= bottom) return;
    glXCopySubBufferMESA(static_cast<Display*>(display), GLXDrawable(window), int(left), int(bottom), int(right - left),
                         int(top - bottom));
}
