#pragma once
// What the display-information event carries: the main display, the desktop in physical pixels
// and logical points, the HVDisplayInfo records and whether a custom mode exists.

#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class HVPVideoDisplaySetup : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    HVPVideoDisplaySetup(uint32_t main, YIntRect physical, YIntRect logical, YMutableArray* displays, bool hasCustom)
        : mainDisplay(main), physicalRect(physical), logicalRect(logical), displays(displays), hasCustom(hasCustom)
    {
    }
    void* cast(YClassName name) const override;

    uint32_t mainDisplay;
    YIntRect physicalRect;
    YIntRect logicalRect;
    YSmartPtr<YMutableArray> displays;
    bool hasCustom;
};
