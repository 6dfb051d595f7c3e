// A RemoteApp window's geometry without a server: an order replaces only the values its field
// flags name, the rectangle arrays are taken from the order (and the ones they replace freed),
// and the place the user interface gives is kept for the next order.

#include "RDP/update/RDPWindowGeometry.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Uses calloc because the geometry releases its arrays with std::free. The right edge grows with
// the index, so a count of 2 gives 10 and 20, while bottom marks which call made the array.
RECTANGLE_16* rdpWindowGeometryRects(uint32_t count, uint16_t bottom)
{
    auto* rects = static_cast<RECTANGLE_16*>(std::calloc(count, sizeof(RECTANGLE_16)));
    for (uint32_t i = 0; i < count; ++i)
        rects[i] = RECTANGLE_16{0, 0, uint16_t(10 * (i + 1)), bottom};
    return rects;
}

// Gives each scalar its own number from 1 to 16 on top of the base, so a value shows both its
// field and its order: base 100 makes windowOffsetX 109. The rectangle pointers stay null.
rdpWindowStateOrder rdpWindowGeometryOrder(int32_t base)
{
    rdpWindowStateOrder order{};
    order.clientOffsetX = base + 1, order.clientOffsetY = base + 2;
    order.clientAreaWidth = uint32_t(base + 3), order.clientAreaHeight = uint32_t(base + 4);
    order.resizeMarginLeft = uint32_t(base + 5), order.resizeMarginRight = uint32_t(base + 6);
    order.resizeMarginTop = uint32_t(base + 7), order.resizeMarginBottom = uint32_t(base + 8);
    order.windowOffsetX = base + 9, order.windowOffsetY = base + 10;
    order.windowClientDeltaX = base + 11, order.windowClientDeltaY = base + 12;
    order.windowWidth = uint32_t(base + 13), order.windowHeight = uint32_t(base + 14);
    order.visibleOffsetX = base + 15, order.visibleOffsetY = base + 16;
    return order;
}

} // namespace

// Fills a geometry from one order, applies a second with a single flag, and checks all sixteen
// values, so a flag that copies too much fails as surely as one that copies too little.
TEST(RDPWindowGeometry, AnOrderReplacesOnlyTheValuesItsFlagsName)
{
    const struct {
        const char* what;
        uint32_t flag;
        int32_t first;  // the first value the flag carries (offset from the order's base)
        int32_t second; // and its second
    } cases[] = {
        {"client offset", kRdpWindowOrderFieldClientOffset, 1, 2},
        {"client size", kRdpWindowOrderFieldClientSize, 3, 4},
        {"horizontal resize margins", kRdpWindowOrderFieldResizeMarginX, 5, 6},
        {"vertical resize margins", kRdpWindowOrderFieldResizeMarginY, 7, 8},
        {"window offset", kRdpWindowOrderFieldWindowOffset, 9, 10},
        {"client delta", kRdpWindowOrderFieldClientDelta, 11, 12},
        {"window size", kRdpWindowOrderFieldWindowSize, 13, 14},
        {"visible offset", kRdpWindowOrderFieldVisibleOffset, 15, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RDPWindowGeometry geometry;
        rdpWindowStateOrder first = rdpWindowGeometryOrder(0);
        // Sets every scalar from the first order. The two rectangle flags are left out because
        // these orders carry no arrays.
        geometry.apply(0xFFFFFFFFu & ~(kRdpWindowOrderFieldWindowRects | kRdpWindowOrderFieldVisibility),
                       &first);
        rdpWindowStateOrder next = rdpWindowGeometryOrder(100);
        geometry.apply(c.flag, &next);
        // The sequence must match the numbering in rdpWindowGeometryOrder, since values[i - 1] is
        // expected to hold number i. int64_t holds both the signed offsets and the unsigned sizes
        // without changing them.
        const int64_t values[] = {
            geometry.clientOffsetX(),    geometry.clientOffsetY(),      geometry.clientAreaWidth(),
            geometry.clientAreaHeight(), geometry.resizeMarginLeft(),   geometry.resizeMarginRight(),
            geometry.resizeMarginTop(),  geometry.resizeMarginBottom(), geometry.windowOffsetX(),
            geometry.windowOffsetY(),    geometry.windowClientDeltaX(), geometry.windowClientDeltaY(),
            geometry.windowWidth(),      geometry.windowHeight(),       geometry.visibleOffsetX(),
            geometry.visibleOffsetY()};
        for (int32_t i = 1; i <= 16; ++i) {
            // For the client size case, 3 and 4 must have become 103 and 104, while the other
            // fourteen keep their first values.
            const bool replaced = i == c.first || i == c.second;
            EXPECT_EQ(values[i - 1], (replaced ? 100 : 0) + i) << "value " << i;
        }
    }
}

// Follows the ownership of both arrays through two orders, the second carrying only window
// rectangles.
TEST(RDPWindowGeometry, RectangleArraysAreTakenFromTheOrderAndReplacedOnlyByOnesThatCarryThem)
{
    RDPWindowGeometry geometry;
    EXPECT_EQ(geometry.windowRects(), nullptr);
    rdpWindowStateOrder order{};
    order.numWindowRects = 1;
    order.windowRects = rdpWindowGeometryRects(1, 4);
    order.numVisibilityRects = 2;
    order.visibilityRects = rdpWindowGeometryRects(2, 7);
    geometry.apply(kRdpWindowOrderFieldWindowRects | kRdpWindowOrderFieldVisibility, &order);
    EXPECT_EQ(order.windowRects, nullptr) << "the geometry owns the arrays now";
    EXPECT_EQ(order.visibilityRects, nullptr);
    ASSERT_EQ(geometry.numWindowRects(), 1u);
    EXPECT_EQ(geometry.windowRects()[0].bottom, 4u);
    ASSERT_EQ(geometry.numVisibilityRects(), 2u);
    // Index 1 of the helper's array has right = 10 * 2, so the second element arrived intact.
    EXPECT_EQ(geometry.visibilityRects()[1].right, 20u);

    // New window rectangles replace the old ones (freed); the visibility stays.
    rdpWindowStateOrder update{};
    update.numWindowRects = 3;
    update.windowRects = rdpWindowGeometryRects(3, 9);
    // The update's visibility count is zero and its flag is absent, so the count of 2 checked
    // below shows that the zero was not copied.
    geometry.apply(kRdpWindowOrderFieldWindowRects, &update);
    ASSERT_EQ(geometry.numWindowRects(), 3u);
    EXPECT_EQ(geometry.windowRects()[2].bottom, 9u);
    EXPECT_EQ(geometry.numVisibilityRects(), 2u);
}

// Checks that the setters and the orders share the same fields without an unrelated order
// disturbing them.
TEST(RDPWindowGeometry, ThePlaceGivenByTheUserInterfaceStaysUntilAnOrderMovesTheWindow)
{
    RDPWindowGeometry geometry;
    geometry.setWindowFrame(-8, 20, 640, 480);
    geometry.setResizeMargins(1, 2, 3, 4);
    // Everything in this order is zero, so a value copied without its flag would show up as 0 in
    // the checks below.
    rdpWindowStateOrder title{};
    geometry.apply(kRdpWindowOrderFieldTitle | kRdpWindowOrderFieldShow, &title);
    EXPECT_EQ(geometry.windowOffsetX(), -8);
    EXPECT_EQ(geometry.windowOffsetY(), 20);
    EXPECT_EQ(geometry.windowWidth(), 640u);
    EXPECT_EQ(geometry.windowHeight(), 480u);
    // The sum is 1 + 2 + 3 from the left, right and top margins; bottom is checked by itself.
    EXPECT_EQ(geometry.resizeMarginLeft() + geometry.resizeMarginRight() + geometry.resizeMarginTop(), 6u);
    EXPECT_EQ(geometry.resizeMarginBottom(), 4u);
    // This order also carries a width of 13, but only the offset flag is passed: x becomes 9 and
    // the width stays 640.
    rdpWindowStateOrder moved = rdpWindowGeometryOrder(0);
    geometry.apply(kRdpWindowOrderFieldWindowOffset, &moved);
    EXPECT_EQ(geometry.windowOffsetX(), 9);
    EXPECT_EQ(geometry.windowWidth(), 640u);
}
