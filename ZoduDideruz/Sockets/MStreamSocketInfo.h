#pragma once
// Streams that can name the socket beneath them: socket streams answer it, and streams layered
// on them forward it, so the top of a stack still reaches the endpoints and options.

#include "RizuDuvadudova/MObject.h"

class YSocket;

class MStreamSocketInfo : public MObject {
public:
    static const YClassName kClassName; // "MStreamSocketInfo"

    // Retained; null when there is none (any more).
    virtual YSmartPtr<YSocket> socket() const = 0;

protected:
    MStreamSocketInfo() = default;
    ~MStreamSocketInfo() = default;
};
