#pragma once
// A stream layered on another one (a cipher or a compressor over a connection's stream) names
// the stream it is built on, so a caller can walk a stack of streams down to the one at the
// bottom.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YSmartPtr.h"

class YStream;

class MSubstreamInfo : public MObject {
public:
    static const YClassName kClassName; // "MSubstreamInfo"

    // The stream directly beneath this one (retained), or null when there is none.
    virtual YSmartPtr<YStream> substream() const = 0;

protected:
    MSubstreamInfo() = default;
    ~MSubstreamInfo() = default;
};
