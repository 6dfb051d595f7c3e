#include "RDP/channels/HVWTSListenerCallback.h"

const YClassName HVWTSListenerCallback::kClassName = "HVWTSListenerCallback";
