#pragma once
// The JPEG pictures of Tight rectangles, decoded with libjpeg into the framebuffer: complete data
// on a 32-bit picture straight into its rows in its own byte order, under its lock a batch of
// lines at a time; anything else one scan line at a time through a row buffer (four bytes a
// pixel, blue, green, red, unused), so that data cut short draws only whole lines. libjpeg
// errors come back as results through an error manager that returns control: the library's
// own handler, which would end the process, never runs.

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "RizuDuvadudova/YResult.h"

#include <cstddef>
#include <cstdint>

class RFBTightJPEG {
public:
    // Decodes the picture into the rectangle, whose size it must have. 0 also for data that ends
    // early (the lines decoded until then are drawn); -1001 for a picture of another size or
    // data the library refuses. `row` holds at least width x 4 bytes.
    static YResult decode(const uint8_t* data, size_t length, YIntRect rect, RFBFramebuffer* framebuffer,
                          uint8_t* row);
};
