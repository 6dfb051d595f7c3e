#pragma once
// Copying part of a GLX window's back buffer to the window (GLX_MESA_copy_sub_buffer), for
// window systems that draw a view's context straight into a native window. A window presented
// this way is never swapped, so its back buffer keeps its pixels from one frame to the next and
// a frame may draw and show only what changed. The X display and the window come from the
// toolkit that made them; the context drawing into the window must be current.

#include "RizuDuvadudova/YIntRect.h"

#include <cstdint>

class YGLXSubBufferCopy {
public:
    // Whether the display's GLX has the copy on its default screen (and GLX is there at all).
    static bool isAvailable(void* display);
    // Finishes what was drawn and shows the rectangle of the back buffer, in pixels from the
    // window's bottom-left corner, clipped to the window. Nothing for an empty rectangle.
    static void copy(void* display, uint64_t window, const YIntRect& rect, YIntSize windowSize);
};
