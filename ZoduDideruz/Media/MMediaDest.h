#pragma once
// A consumer of samples: it is told the type of what comes, then gets the samples.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YResult.h"

class YMediaSample;
class YMediaType;

class MMediaDest : public MObject {
public:
    static const YClassName kClassName; // "MMediaDest"

    // 0 accepted, negative refused (the stage then stays without a type).
    virtual YResult setInputType(YMediaType* type) = 0;
    virtual YResult putSample(YMediaSample* sample) = 0;

protected:
    MMediaDest() = default;
    ~MMediaDest() = default;
};
