// The system's proxy settings register under "YProxySettings"; both proxy clients under
// "YProxyClient", where the socket connector looks for one that takes a proxy.
#include "ZoduDideruz/ProxyClients/Platform/Linux/YProxySettingsApple.h"
#include "ZoduDideruz/ProxyClients/YHTTPProxyClient.h"
#include "ZoduDideruz/ProxyClients/YSocksProxyClient.h"

void halvaneRegisterProxyClients()
{
    YProxySettingsApple::registerClass();
    YHTTPProxyClient::registerClass();
    YSocksProxyClient::registerClass();
}
