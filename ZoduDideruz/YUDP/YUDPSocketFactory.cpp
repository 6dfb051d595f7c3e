#include "ZoduDideruz/YUDP/YUDPSocketFactory.h"

#include "ZoduDideruz/YUDP/YSocketYUDP.h"

const YClassName YUDPSocketFactory::kClassName = "YUDPSocketFactory";

void* YUDPSocketFactory::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YSocketFactory::cast(name);
}

YSmartPtr<YSocket> YUDPSocketFactory::socketWithFamily(YSocketFamily family)
{
    return YSocketYUDP::socketWithFamily(family);
}
