#pragma once
// A media destination that shows pictures: it takes the formats it can show as they are and
// each picture of them.

#include "ZoduDideruz/Media/MMediaDest.h"

class MVideoOut : public MMediaDest {
public:
    static const YClassName kClassName; // "MVideoOut"

protected:
    MVideoOut() = default;
    ~MVideoOut() = default;
};
