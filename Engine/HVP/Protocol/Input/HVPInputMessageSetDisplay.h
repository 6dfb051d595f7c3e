/*
 * Pairs the kHVPInputSetDisplay type with one display number. A default-constructed message has
 * display 0 until decodeFields replaces it; there is no setter, so a sender gives the number at
 * construction.
 */
#pragma once
// The remote display the input is meant for (1).

#include "Engine/HVP/Protocol/Input/HVPInputMessage.h"

class HVPInputMessageSetDisplay : public HVPInputMessage {
    Y_DECLARE_CLASS_NAME()
public:
    HVPInputMessageSetDisplay() : HVPInputMessage(kHVPInputSetDisplay) {}
    explicit HVPInputMessageSetDisplay(uint32_t display) : HVPInputMessage(kHVPInputSetDisplay), display_(display) {}
    void* cast(YClassName name) const override;

    uint32_t display() const { return display_; }

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    uint32_t display_ = 0;
};
