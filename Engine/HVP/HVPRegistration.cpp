// Registers the client core under "HVPClient", the printer channel client under
// "MHVPPrinterClient", the file channel client under "MHVPFileClient" and the HVP session under "HVRemoteConnection"; the other HVP classes are
// made directly by their users.

#include "Engine/HVP/Client/FileClient/HVPFileClient.h"
#include "Engine/HVP/Client/HVPClientImpl.h"
#include "Engine/HVP/Client/PrinterClient/HVPPrinterClient.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVP.h"

void halvaneRegisterHVP()
{
    HVPClientImpl::registerClass();
    HVPPrinterClient::registerClass();
    HVPFileClient::registerClass();
    HVRemoteConnectionHVP::registerClass();
}
