#pragma once
// Encoders with a lossy quality setting answer this interface.

#include "RizuDuvadudova/MObject.h"

class MImageEncoderQuality : public MObject {
public:
    static const YClassName kClassName; // "MImageEncoderQuality"

    // 0 (smallest) to 1 (best); stored as given.
    virtual void setQuality(float quality) = 0;

protected:
    MImageEncoderQuality() = default;
    ~MImageEncoderQuality() = default;
};
