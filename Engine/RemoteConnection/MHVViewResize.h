#pragma once
// A session whose remote desktop follows the size of the viewer window: it may hint the size it
// can take for a proposed one and is told the size the window settled on.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YIntSize.h"

#include <cstdint>

class MHVViewResize : public MObject {
public:
    static const YClassName kClassName; // "MHVViewResize"

    virtual bool isProvidingResizeHint() const = 0;
    // The size the remote desktop can take when the window goes from the old size to the new.
    virtual YIntSize resizeHint(int64_t oldWidth, int64_t oldHeight, int64_t newWidth, int64_t newHeight) const = 0;
    virtual void setSize(int64_t width, int64_t height) = 0;

protected:
    MHVViewResize() = default;
    ~MHVViewResize() = default;
};
