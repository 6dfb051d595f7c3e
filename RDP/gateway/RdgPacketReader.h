#pragma once
// Where the data phase's reader stands in the out channel's packets: what it reads now (a header,
// a data length, data or a control packet's payload), the header of the packet being read in wire
// order and its fields, and how many bytes of the header, the data length and the payload have come.
// A packet that arrives over several reads is taken up again where the last read stopped.

#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

enum rdpRdgReadState : int32_t {
    kRdgReadHeader = 0,
    kRdgReadDataLength = 1,
    kRdgReadData = 2,
    kRdgReadControlPayload = 3,
};

inline constexpr uint32_t kRdgHeaderLength = 8;

struct rdpRdgPacketReader {
    int32_t readState = kRdgReadHeader;
    // The header of the packet being read, in wire order: type, reserved, packet length.
    uint8_t header[kRdgHeaderLength] = {};
    uint16_t packetType = 0;
    uint16_t packetReserved = 0;
    uint32_t packetLength = 0;
    int32_t headerBytesRead = 0;
    uint16_t remaining = 0;
    YSmartPtr<wStream> controlPayload;
    uint8_t dataLength[2] = {};
    int32_t lengthBytesRead = 0;
};
