#include "ZoduDideruz/HTTPProto/YHTTPCookieManager.h"

void halvaneRegisterHTTPProto()
{
    YHTTPCookieManager::registerClass();
}
