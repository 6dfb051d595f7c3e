#include "RDP/channels/HVWTSVirtualChannel.h"

const YClassName HVWTSVirtualChannel::kClassName = "HVWTSVirtualChannel";
