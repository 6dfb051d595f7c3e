#pragma once
// The printers CUPS offers (cupsGetDests): each destination once, its instances left out.

#include "ZoduDideruz/SystemPrinters/YSystemPrinterEnumerator.h"

class YSystemPrinterEnumeratorMac : public YSystemPrinterEnumerator {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass();
    void* cast(YClassName name) const override;
    YSmartPtr<YMutableArray> listPrinters() override;
};
