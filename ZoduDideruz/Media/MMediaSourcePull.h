#pragma once
// A producer whose results are pulled: after each input, pull until it gives null.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YResult.h"

class YArray;
class YMediaSample;
class YMediaType;

class MMediaSourcePull : public MObject {
public:
    static const YClassName kClassName; // "MMediaSourcePull"

    // The next output sample, handed over; null when none is ready.
    virtual YSmartPtr<YMediaSample> pullSample() = 0;
    // The media types it can produce (YArray of YMediaType).
    virtual YSmartPtr<YArray> outputTypes() = 0;
    virtual YSmartPtr<YMediaType> outputType() = 0;
    // -1 when the type is not offered.
    virtual YResult setOutputType(YMediaType* type) = 0;

protected:
    MMediaSourcePull() = default;
    ~MMediaSourcePull() = default;
};
