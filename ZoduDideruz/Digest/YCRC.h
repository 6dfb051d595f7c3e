#pragma once
// Two table-driven CRCs, most significant bit first (no reflection):
//   crc32: CRC-32/MPEG-2, polynomial 0x04C11DB7, start 0xFFFFFFFF, no final XOR;
//   crc16: polynomial 0x8005, start 0xFFFF, final XOR 0xFFFF.
// A length of 0 or less gives the start value (0xFFFFFFFF) and 0 respectively.
//
// The class has no state; it is registered with the class factory under "YCRC" and reachable as
// its shared instance. The functions may run on any thread.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YCRC : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    static void registerClass();
    static YObject* create();
    static YSmartPtr<YCRC> sharedInstance();

    static uint32_t crc32(const void* bytes, int32_t length);
    static uint16_t crc16(const void* bytes, int32_t length);
};
