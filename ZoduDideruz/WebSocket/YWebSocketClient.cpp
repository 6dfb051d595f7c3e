#include "ZoduDideruz/WebSocket/YWebSocketClient.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName YWebSocketClient::kClassName = "YWebSocketClient";

void* YWebSocketClient::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YObject::cast(name)) return found;
    if (name == MCancellable::kClassName)
        return const_cast<MCancellable*>(static_cast<const MCancellable*>(this));
    return nullptr;
}

YSmartPtr<YWebSocketClient> YWebSocketClient::client()
{
    return YCast<YWebSocketClient>(YClassFactory::sharedFactory()->createInstance(true, kClassName));
}
