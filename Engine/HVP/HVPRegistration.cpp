// Registers the client core under "HVPClient" and the printer channel client under
// "MHVPPrinterClient"; the other HVP classes are made directly by their users.

#include "Engine/HVP/Client/HVPClientImpl.h"
#include "Engine/HVP/Client/PrinterClient/HVPPrinterClient.h"

void halvaneRegisterHVP()
{
    HVPClientImpl::registerClass();
    HVPPrinterClient::registerClass();
}
