#pragma once
// A message of a channel coded with the tagged binary coder: field 0 holds the message type and
// the class's fields follow from field 1. Encoding writes the type ahead of the fields; decoding
// reads the fields only (the channel client has read the type to pick the class). The input and
// clipboard messages derive from it.

#include "ZoduDideruz/BinaryCoder/MDataCoding.h"

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>

class HVPChannelMessage : public YObject, public MDataCoding {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override;

    uint8_t messageType() const { return type_; }
    // The type as field 0, then the fields; the first failure.
    YResult encodeWithEncoder(MDataEncoder* encoder) override;
    // The fields; -9 for a missing mandatory one.
    YResult decodeWithDecoder(MDataDecoder* decoder) override;

protected:
    explicit HVPChannelMessage(uint8_t type) : type_(type) {}
    virtual YResult encodeFields(MDataEncoder* encoder) = 0;
    virtual YResult decodeFields(MDataDecoder* decoder) = 0;

private:
    uint8_t type_;
};
