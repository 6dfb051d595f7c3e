#pragma once
// A layer that shows part of another framebuffer layer's framebuffer. A session that writes the
// shared framebuffer brackets the write with lock and unlock, the source layer's mutex, so the
// write never races the source layer's upload.

#include "RizuDuvadudova/MObject.h"

class MHVPSharedLayer : public MObject {
public:
    static const YClassName kClassName; // "MHVPSharedLayer"

    virtual void lock() = 0;
    virtual void unlock() = 0;

protected:
    MHVPSharedLayer() = default;
    ~MHVPSharedLayer() = default;
};
