#pragma once
// One printer of the printer-list message: its number, its name and its printer data (none when
// the client sends it).

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPPrinterDeviceInfo : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    HVPPrinterDeviceInfo(uint32_t number, YString* name, YData* data = nullptr) : number_(number), name_(name), data_(data) {}
    void* cast(YClassName name) const override;

    uint32_t number() const { return number_; }
    YString* name() const { return name_.get(); }
    YData* data() const { return data_.get(); }

private:
    uint32_t number_;
    YSmartPtr<YString> name_;
    YSmartPtr<YData> data_;
};
