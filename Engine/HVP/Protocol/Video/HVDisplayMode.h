#pragma once
// One display mode a remote display offers, as the HVP agent reports it inside the display
// information: sizes in physical pixels and logical points, refresh rate, colour depth, the scale
// between them (2.0 on high-density modes) and whether it is interlaced. Immutable once made.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVDisplayMode : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    struct Values {
        uint32_t modeID = 0;
        int64_t physicalWidth = 0;
        int64_t physicalHeight = 0;
        int64_t logicalWidth = 0;
        int64_t logicalHeight = 0;
        double refreshRate = 0;
        uint32_t bitsPerPixel = 0;
        double scale = 0;
        bool interlaced = false;
    };

    HVDisplayMode() = default;
    explicit HVDisplayMode(const Values& values) : values_(values) {}
    void* cast(YClassName name) const override;
    // Equal fields, the refresh rate exactly (NaN never equals), the scales closer than 1e-7.
    bool isEqual(const YObject* other) const override;
    // "{id: logical WxH, physical WxH, R Hz, B bpp, scale S i 0|1}" and a line feed.
    YSmartPtr<YString> description() const override;

    uint32_t modeID() const { return values_.modeID; }
    int64_t physicalWidth() const { return values_.physicalWidth; }
    int64_t physicalHeight() const { return values_.physicalHeight; }
    int64_t logicalWidth() const { return values_.logicalWidth; }
    int64_t logicalHeight() const { return values_.logicalHeight; }
    double refreshRate() const { return values_.refreshRate; }
    uint32_t bitsPerPixel() const { return values_.bitsPerPixel; }
    double scale() const { return values_.scale; }
    bool interlaced() const { return values_.interlaced; }
    const Values& values() const { return values_; }

private:
    Values values_;
};
