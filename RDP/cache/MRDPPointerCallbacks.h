#pragma once
// What the pointer cache calls in the session to show the server's pointer.

#include "RizuDuvadudova/MObject.h"

class rdpPointerShape;

class MRDPPointerCallbacks : public MObject {
public:
    static const YClassName kClassName; // "MRDPPointerCallbacks"

    // Shows the shape; it stays owned by the pointer cache (or by the caller for a shape not kept).
    virtual void pointerSet(const rdpPointerShape* shape) = 0;
    virtual void pointerSetNull() = 0;
    virtual void pointerSetDefault() = 0;

protected:
    MRDPPointerCallbacks() = default;
    ~MRDPPointerCallbacks() = default;
};
