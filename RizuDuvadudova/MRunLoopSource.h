#pragma once
// Marker of anything a run loop can watch.

#include "RizuDuvadudova/MObject.h"

class MRunLoopSource : public MObject {
public:
    static const YClassName kClassName; // "MRunLoopSource"

protected:
    MRunLoopSource() = default;
    ~MRunLoopSource() = default;
};
