// Registers the platform back ends of network discovery with the class factory. The Wake-on-LAN
// sender is a plain class, made directly.

#include "ZoduDideruz/NetScanner/Platform/Linux/YARPQueryLinux.h"
#include "ZoduDideruz/NetScanner/Platform/Linux/YNetIfaceListLinux.h"
#include "ZoduDideruz/NetScanner/Platform/Linux/YNetScannerBonjourAvahi.h"
#include "ZoduDideruz/NetScanner/Platform/Linux/YNetScannerICMPLinux.h"
#include "ZoduDideruz/NetScanner/Platform/Linux/YNetworkReachabilityLinux.h"

void halvaneRegisterNetScannerLib()
{
    YARPQueryLinux::registerClass();
    YNetIfaceListLinux::registerClass();
    YNetScannerBonjourAvahi::registerClass();
    YNetScannerICMPLinux::registerClass();
    YNetworkReachabilityLinux::registerClass();
}
