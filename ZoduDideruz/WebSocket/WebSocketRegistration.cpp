// Registers the WebSocket client's implementation with the class factory.

#include "ZoduDideruz/WebSocket/YWebSocketClientGeneric.h"

void halvaneRegisterWebSocket()
{
    YWebSocketClientGeneric::registerClass();
}
