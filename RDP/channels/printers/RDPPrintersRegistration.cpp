/*
 * Puts the CUPS printer driver in the shared class factory.
 */
#include "RDP/channels/printers/RDPPrinterDriverMac.h"

void halvaneRegisterRDPPrinters()
{
    RDPPrinterDriverMac::registerClass();
}
