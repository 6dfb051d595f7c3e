/*
 * Builds wire bytes for update orders and gives each test a live update object whose callbacks
 * write short strings into one shared list, events. A test typically joins byte builders with +,
 * feeds the result to the update object and compares events, which keeps the order of calls across
 * the different callbacks. The update object works on the fixture's own settings and capability
 * array, so a test can change these before it sends bytes.
 */
#pragma once
// Test support: an update object over a settings record of the test's own (only the fields the
// update reads), with recorders on its lists, and little-endian byte builders.

#include "RDP/update/RdpSettings.h"
#include "RDP/update/RdpUpdate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace halvane::test::rdp {

using UpdateBytes = std::vector<uint8_t>;

inline void addU16(UpdateBytes& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

inline void addU32(UpdateBytes& b, uint32_t v)
{
    addU16(b, v & 0xFFFF);
    addU16(b, v >> 16);
}

// Both operands are standard library types, so argument-dependent lookup does not find this
// operator: callers must be in this namespace or bring it in.
inline UpdateBytes operator+(UpdateBytes a, const UpdateBytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A bitmap update (type 1) of uncompressed rectangles, each of the given data bytes.
inline UpdateBytes bitmapUpdateBytes(const std::vector<UpdateBytes>& rectangles)
{
    // Each rectangle is 18 header bytes plus its data, after 4 bytes of type and count. Two
    // rectangles of 8 data bytes give 4 + 2 * 26 = 56 bytes.
    UpdateBytes b;
    addU16(b, 1);
    addU16(b, uint32_t(rectangles.size()));
    for (const UpdateBytes& data : rectangles) {
        for (uint32_t v : {0u, 0u, 3u, 0u, 4u, 1u, 16u, 0u})
            addU16(b, v);
        addU16(b, uint32_t(data.size()));
        b = b + data;
    }
    return b;
}

// A set-surface-bits command carrying data.
inline UpdateBytes surfaceBitsBytes(const UpdateBytes& data, uint16_t type = 1)
{
    // The header is 22 bytes long. The third coordinate, 3, is the destRight that the recorder
    // prints after the command type.
    UpdateBytes b;
    addU16(b, type);
    for (uint32_t v : {1u, 2u, 3u, 4u})
        addU16(b, v);
    b.push_back(32);
    b.push_back(0);
    b.push_back(0);
    b.push_back(3);
    addU16(b, 2);
    addU16(b, 1);
    addU32(b, uint32_t(data.size()));
    return b + data;
}

inline UpdateBytes frameMarkerBytes(uint16_t action, uint32_t id)
{
    UpdateBytes b;
    addU16(b, 4);
    addU16(b, action);
    addU32(b, id);
    return b;
}

class RdpUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings point at the fixture's array and do not copy it, so later changes to seen
        // show through.
        settings.serverCapabilitySeen = seen;
        settings.unackedFrameLimit = 2;
        update = update_object_create(nullptr, &settings);
        update->onPaintBegin.add([this] { events.push_back("begin"); });
        update->onPaintEnd.add([this] { events.push_back("end"); });
        update->onBitmapUpdate.add([this](const rdpBitmapUpdate& u) {
            std::string e = "bitmap";
            for (uint32_t i = 0; i < u.numberRectangles; ++i)
                e += " " + std::string(reinterpret_cast<const char*>(u.rectangles[i].bitmapDataStream),
                                       u.rectangles[i].bitmapLength);
            events.push_back(e);
        });
        update->onSurfaceBits.add([this](void*, const rdpSurfaceBits& bits) {
            events.push_back("bits " + std::to_string(bits.cmdType) + " " + std::to_string(bits.destRight) + " " +
                             std::string(reinterpret_cast<const char*>(bits.bitmapData), bits.bitmapDataLength));
        });
        update->pointer.systemHandler = [this](void*, const rdpUpdatePointer& p) {
            events.push_back("system " + std::to_string(p.systemPointerType));
        };
        update->pointer.positionHandler = [this](void*, const rdpUpdatePointer& p) {
            events.push_back("position " + std::to_string(p.xPos) + "," + std::to_string(p.yPos));
        };
        update->sendSlots.sendFrameAcknowledge = [this](void*, uint32_t id) {
            events.push_back("ack " + std::to_string(id));
            return true;
        };
    }
    // Runs before the fixture's members are destroyed, so the recorders, which capture this, go
    // while events still exists.
    void TearDown() override { update_object_destroy(update); }

    uint8_t seen[kRdpCapabilitySeenSize] = {};
    rdpClientSettings settings{};
    rdpUpdate* update = nullptr;
    std::vector<std::string> events;
};

} // namespace halvane::test::rdp
