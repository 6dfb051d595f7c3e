#pragma once
// A message object that writes and reads its own fields by number through a data encoder and
// decoder (the tagged binary coder).

#include "RizuDuvadudova/MObject.h"

class MDataEncoder;
class MDataDecoder;

class MDataCoding : public MObject {
public:
    static const YClassName kClassName; // "MDataCoding"

    // Writes the object's fields; 0 or the first failure.
    virtual YResult encodeWithEncoder(MDataEncoder* encoder) = 0;
    // Reads the object's fields; 0 or the first failure.
    virtual YResult decodeWithDecoder(MDataDecoder* decoder) = 0;

protected:
    MDataCoding() = default;
    ~MDataCoding() = default;
};
