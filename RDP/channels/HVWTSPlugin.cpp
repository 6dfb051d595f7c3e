#include "RDP/channels/HVWTSPlugin.h"

const YClassName HVWTSPlugin::kClassName = "HVWTSPlugin";
