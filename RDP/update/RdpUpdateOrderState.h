#pragma once
// What the orders reader keeps between orders: the last primary and secondary records, the
// storage their point lists, glyph bits, cached bitmap data and offscreen deletions point into,
// the glyph revision, the drawing surface the orders go to, and whether an order ended the update.

#include "RDP/update/RdpOrders.h"

#include <cstdint>
#include <vector>

struct rdpUpdateOrderState {
    rdpPrimaryRecords primaryRecords{};
    // Storage of the records' point lists and of FastGlyph's glyph bits.
    std::vector<rdpDeltaPoint> polylinePoints, polygonSCPoints, polygonCBPoints;
    std::vector<uint8_t> fastGlyphBits;
    rdpSecondaryRecords secondaryRecords{};
    std::vector<uint8_t> cacheGlyphBits, cacheBitmapV3Data;
    std::vector<uint16_t> offscreenDeleteIds;
    // Glyph orders of the second revision (set by the capability exchange).
    bool glyphV2 = false;
    // Set by an order whose length cannot be known: the rest of the update is not read as orders.
    bool ordersEnded = false;
    uint32_t switchSurfaceBitmapId = 0;
    bool beforeFirstActivation = true;
};
