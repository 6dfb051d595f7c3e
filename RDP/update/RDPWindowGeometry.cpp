/*
 * Holds a window's position, sizes and rectangle arrays, written both by windowing orders and by
 * the setters. Both write the same fields, so the latest writer wins. Scalars are copied, but
 * rectangle arrays change owner: apply frees the held array, takes the order's pointer and clears
 * it there.
 */
#include "RDP/update/RDPWindowGeometry.h"

#include <cstdlib>

RDPWindowGeometry::~RDPWindowGeometry()
{
    std::free(windowRects_);
    std::free(visibilityRects_);
}

void RDPWindowGeometry::apply(uint32_t f, rdpWindowStateOrder* s)
{
    // Each flag covers a pair of values, and the tests are independent, so one order may update
    // several pairs. A pair whose flag is absent keeps its value, whatever the order's struct
    // holds there.
    if (f & kRdpWindowOrderFieldClientOffset)
        clientOffsetX_ = s->clientOffsetX, clientOffsetY_ = s->clientOffsetY;
    if (f & kRdpWindowOrderFieldClientSize)
        clientAreaWidth_ = s->clientAreaWidth, clientAreaHeight_ = s->clientAreaHeight;
    if (f & kRdpWindowOrderFieldResizeMarginX)
        resizeMarginLeft_ = s->resizeMarginLeft, resizeMarginRight_ = s->resizeMarginRight;
    if (f & kRdpWindowOrderFieldResizeMarginY)
        resizeMarginTop_ = s->resizeMarginTop, resizeMarginBottom_ = s->resizeMarginBottom;
    if (f & kRdpWindowOrderFieldWindowOffset)
        windowOffsetX_ = s->windowOffsetX, windowOffsetY_ = s->windowOffsetY;
    if (f & kRdpWindowOrderFieldClientDelta)
        windowClientDeltaX_ = s->windowClientDeltaX, windowClientDeltaY_ = s->windowClientDeltaY;
    if (f & kRdpWindowOrderFieldWindowSize) windowWidth_ = s->windowWidth, windowHeight_ = s->windowHeight;
    if (f & kRdpWindowOrderFieldWindowRects) {
        // The arrays are released with std::free here and in the destructor, so an order must
        // supply them from malloc or calloc.
        std::free(windowRects_);
        windowRects_ = s->windowRects;
        numWindowRects_ = s->numWindowRects;
        // Without this, the order and the geometry would both point at the same array and it could
        // be freed twice.
        s->windowRects = nullptr;
    }
    if (f & kRdpWindowOrderFieldVisibleOffset)
        visibleOffsetX_ = s->visibleOffsetX, visibleOffsetY_ = s->visibleOffsetY;
    if (f & kRdpWindowOrderFieldVisibility) {
        std::free(visibilityRects_);
        visibilityRects_ = s->visibilityRects;
        numVisibilityRects_ = s->numVisibilityRects;
        s->visibilityRects = nullptr;
    }
}

void RDPWindowGeometry::setWindowFrame(int32_t x, int32_t y, uint32_t width, uint32_t height)
{
    windowOffsetX_ = x;
    windowOffsetY_ = y;
    windowWidth_ = width;
    windowHeight_ = height;
}

void RDPWindowGeometry::setResizeMargins(uint32_t left, uint32_t right, uint32_t top, uint32_t bottom)
{
    resizeMarginLeft_ = left;
    resizeMarginRight_ = right;
    resizeMarginTop_ = top;
    resizeMarginBottom_ = bottom;
}
