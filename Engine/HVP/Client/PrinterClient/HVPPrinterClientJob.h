#pragma once
// A print job between its start and end messages: its number, the bytes collected so far and the
// strings of its start message.

#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPPrinterClientJob : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    HVPPrinterClientJob(int32_t number, YString* name, YString* second)
        : number_(number), data_(YMutableData::data()), name_(name), second_(second)
    {
    }
    void* cast(YClassName name) const override;

    int32_t number() const { return number_; }
    YMutableData* data() const { return data_.get(); }
    YString* name() const { return name_.get(); }
    YString* second() const { return second_.get(); }

private:
    int32_t number_;
    YSmartPtr<YMutableData> data_;
    YSmartPtr<YString> name_;
    YSmartPtr<YString> second_;
};
