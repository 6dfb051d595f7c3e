#include "Engine/ServerList/Sidebar/HVNetScannerForm.h"

const YClassName HVNetScannerForm::kClassName = "HVNetScannerForm";

HVNetScannerForm::HVNetScannerForm(const YString* key, YObject* value)
    : key_(const_cast<YString*>(key)), value_(value)
{
}

void* HVNetScannerForm::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<HVNetScannerForm> HVNetScannerForm::messageForm(const YString* text)
{
    return YMake<HVNetScannerForm>(YString::stringWithUTF8String(kMessage), const_cast<YString*>(text));
}

YSmartPtr<HVNetScannerForm> HVNetScannerForm::formWithKey(const YString* key)
{
    return YMake<HVNetScannerForm>(key, nullptr);
}

YSmartPtr<HVNetScannerForm> HVNetScannerForm::formWithKeyAndValue(const YString* key, YObject* value)
{
    return YMake<HVNetScannerForm>(key, value);
}
