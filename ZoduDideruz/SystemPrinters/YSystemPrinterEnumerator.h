#pragma once
// Lists the printers of the system. Implementations register under "YSystemPrinterEnumerator".

#include "RizuDuvadudova/YObject.h"

class YMutableArray;

class YSystemPrinterEnumerator : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;
    // A new array of YSystemPrinterInfo, one for each printer in the order the system lists them;
    // empty when there is none.
    virtual YSmartPtr<YMutableArray> listPrinters() = 0;

protected:
    YSystemPrinterEnumerator() = default;
};
