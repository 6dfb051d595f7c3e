#pragma once
// One printer of the system: its CUPS destination name and whether it is the default one.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class YSystemPrinterInfo : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YSystemPrinterInfo(const YString* name, bool isDefault);
    void* cast(YClassName name) const override;
    // "<YSystemPrinterInfo name default>".
    YSmartPtr<YString> description() const override;

    const YSmartPtr<YString>& name() const { return name_; }
    bool isDefault() const { return isDefault_; }

private:
    YSmartPtr<YString> name_;
    bool isDefault_ = false;
};
