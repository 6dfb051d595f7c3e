/*
 * Offers a CUPS printer lister to the class factory under the abstract enumerator's name.
 * registerClass has to run before the factory can find it; from then on the factory makes
 * instances through a plain creation function. The object keeps no list: a call to listPrinters
 * asks CUPS afresh.
 */
#include "ZoduDideruz/SystemPrinters/YSystemPrinterEnumeratorMac.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/SystemPrinters/YSystemPrinterInfo.h"

#include <cups/cups.h>

const YClassName YSystemPrinterEnumeratorMac::kClassName = "YSystemPrinterEnumeratorMac";

namespace {

YObject* createYSystemPrinterEnumeratorMac()
{
    return new YSystemPrinterEnumeratorMac();
}

} // namespace

void YSystemPrinterEnumeratorMac::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YSystemPrinterEnumerator::kClassName,
                                                           &createYSystemPrinterEnumeratorMac, 1);
}

void* YSystemPrinterEnumeratorMac::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YSystemPrinterEnumerator::cast(name);
}

YSmartPtr<YMutableArray> YSystemPrinterEnumeratorMac::listPrinters()
{
    YSmartPtr<YMutableArray> printers = YMutableArray::array();
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests(&dests);
    for (int i = 0; i < count; ++i) {
        // An instance is the same printer with other saved options.
        if (dests[i].instance || !dests[i].name) continue;
        YSmartPtr<YString> name = YStr(dests[i].name);
        // A name that gives no string is left out, not listed as an empty one.
        if (!name) continue;
        printers->addObject(YMake<YSystemPrinterInfo>(name.get(), dests[i].is_default != 0).get());
    }
    // Frees the names along with the array, so it has to follow the loop. With a count of 0 the
    // loop is skipped and the caller gets an empty array, not null.
    cupsFreeDests(count, dests);
    return printers;
}
