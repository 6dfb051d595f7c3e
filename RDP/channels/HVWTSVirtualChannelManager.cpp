#include "RDP/channels/HVWTSVirtualChannelManager.h"

const YClassName HVWTSVirtualChannelManager::kClassName = "HVWTSVirtualChannelManager";
