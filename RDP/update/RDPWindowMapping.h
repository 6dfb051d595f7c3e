#pragma once
// That a graphics-pipeline surface is shown in a RemoteApp window, at a size.

#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class RDPWindowMapping : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    RDPWindowMapping(uint32_t surface, uint32_t window, uint32_t width, uint32_t height);
    void* cast(YClassName name) const override;

    YSmartPtr<YNumber> surfaceId;
    YSmartPtr<YNumber> windowId;
    uint32_t mappedWidth = 0, mappedHeight = 0;
};
