/*
 * Keeps a printer's name and default mark as given at construction, and formats them as text.
 */
#include "ZoduDideruz/SystemPrinters/YSystemPrinterInfo.h"

#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName YSystemPrinterInfo::kClassName = "YSystemPrinterInfo";

// Copies the name, so later changes to the caller's string do not reach it; null becomes an empty
// string.
YSystemPrinterInfo::YSystemPrinterInfo(const YString* name, bool isDefault)
    : name_(name ? YCast<YString>(name->copy()) : YString::string()), isDefault_(isDefault)
{
}

void* YSystemPrinterInfo::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> YSystemPrinterInfo::description() const
{
    // A default printer "office" gives "<YSystemPrinterInfo office default>".
    return YString::stringWithFormat("<YSystemPrinterInfo %s%s>", YUTF8OrEmpty(name_.get()),
                                     isDefault_ ? " default" : "");
}
