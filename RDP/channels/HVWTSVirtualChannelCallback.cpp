#include "RDP/channels/HVWTSVirtualChannelCallback.h"

const YClassName HVWTSVirtualChannelCallback::kClassName = "HVWTSVirtualChannelCallback";
