// Registers the CUPS printer services with the class factory.

#include "ZoduDideruz/SystemPrinters/YSystemPrinterEnumeratorMac.h"
#include "ZoduDideruz/SystemPrinters/YSystemPrinterJobMac.h"

void halvaneRegisterSystemPrinters()
{
    YSystemPrinterEnumeratorMac::registerClass();
    YSystemPrinterJobMac::registerClass();
}
