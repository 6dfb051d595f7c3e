#pragma once
// Where a RemoteApp window of the server is and how it is shaped, as the windowing orders
// describe it: the window's offset and size (moved by the user interface too), the client area's
// offset, size and delta, the resize margins, the visible offset, and the window and visibility
// rectangles, which it owns. Each value is replaced only by an order that carries it.

#include "RDP/update/RdpWindowOrders.h"

#include <cstdint>

class RDPWindowGeometry {
public:
    RDPWindowGeometry() = default;
    RDPWindowGeometry(const RDPWindowGeometry&) = delete;
    RDPWindowGeometry& operator=(const RDPWindowGeometry&) = delete;
    ~RDPWindowGeometry();

    // Copies the values the order's field flags name; takes the order's rectangle arrays (the
    // order's pointers are cleared) in place of those held.
    void apply(uint32_t fieldFlags, rdpWindowStateOrder* state);

    int32_t windowOffsetX() const { return windowOffsetX_; }
    int32_t windowOffsetY() const { return windowOffsetY_; }
    uint32_t windowWidth() const { return windowWidth_; }
    uint32_t windowHeight() const { return windowHeight_; }
    // The place the window has now; later orders are compared against it.
    void setWindowFrame(int32_t x, int32_t y, uint32_t width, uint32_t height);

    int32_t clientOffsetX() const { return clientOffsetX_; }
    int32_t clientOffsetY() const { return clientOffsetY_; }
    uint32_t clientAreaWidth() const { return clientAreaWidth_; }
    uint32_t clientAreaHeight() const { return clientAreaHeight_; }
    int32_t windowClientDeltaX() const { return windowClientDeltaX_; }
    int32_t windowClientDeltaY() const { return windowClientDeltaY_; }
    int32_t visibleOffsetX() const { return visibleOffsetX_; }
    int32_t visibleOffsetY() const { return visibleOffsetY_; }

    uint32_t resizeMarginLeft() const { return resizeMarginLeft_; }
    uint32_t resizeMarginRight() const { return resizeMarginRight_; }
    uint32_t resizeMarginTop() const { return resizeMarginTop_; }
    uint32_t resizeMarginBottom() const { return resizeMarginBottom_; }
    void setResizeMargins(uint32_t left, uint32_t right, uint32_t top, uint32_t bottom);

    uint32_t numWindowRects() const { return numWindowRects_; }
    const RECTANGLE_16* windowRects() const { return windowRects_; }
    uint32_t numVisibilityRects() const { return numVisibilityRects_; }
    const RECTANGLE_16* visibilityRects() const { return visibilityRects_; }

private:
    int32_t clientOffsetX_ = 0, clientOffsetY_ = 0;
    uint32_t clientAreaWidth_ = 0, clientAreaHeight_ = 0;
    uint32_t resizeMarginLeft_ = 0, resizeMarginRight_ = 0, resizeMarginTop_ = 0, resizeMarginBottom_ = 0;
    int32_t windowOffsetX_ = 0, windowOffsetY_ = 0, windowClientDeltaX_ = 0, windowClientDeltaY_ = 0;
    uint32_t windowWidth_ = 0, windowHeight_ = 0;
    uint32_t numWindowRects_ = 0;
    RECTANGLE_16* windowRects_ = nullptr;
    int32_t visibleOffsetX_ = 0, visibleOffsetY_ = 0;
    uint32_t numVisibilityRects_ = 0;
    RECTANGLE_16* visibilityRects_ = nullptr;
};
