#pragma once
// A local printer handed to the printer client: its number and name.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPPrinterInfo : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    HVPPrinterInfo(uint32_t number, YString* name) : number_(number), name_(name) {}
    void* cast(YClassName name) const override;

    uint32_t number() const { return number_; }
    YString* name() const { return name_.get(); }

private:
    uint32_t number_;
    YSmartPtr<YString> name_;
};
