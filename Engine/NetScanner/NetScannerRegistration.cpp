// Registers the classes of network discovery with the class factory: the cloud account's
// machine list, which the server list makes by name.

#include "Engine/NetScanner/HVNetScannerInet.h"

void halvaneRegisterNetScanner()
{
    HVNetScannerInet::registerClass();
}
