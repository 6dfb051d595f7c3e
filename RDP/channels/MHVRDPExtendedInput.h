#pragma once
// Touch input of an RDP session: contacts begun, moved and ended by the caller's own ids. Each
// answers the contact id the server sees, or -1 when nothing was sent.

#include "RizuDuvadudova/MObject.h"

#include <cstdint>

class MHVRDPExtendedInput : public MObject {
public:
    static const YClassName kClassName; // "MHVRDPExtendedInput"

    virtual int32_t touchBegin(int32_t externalId, int32_t x, int32_t y) = 0;
    virtual int32_t touchUpdate(int32_t externalId, int32_t x, int32_t y) = 0;
    virtual int32_t touchEnd(int32_t externalId, int32_t x, int32_t y) = 0;

protected:
    MHVRDPExtendedInput() = default;
    ~MHVRDPExtendedInput() = default;
};
