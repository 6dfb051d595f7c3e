#include "Engine/HVP/MHVPChannelCallback.h"

const YClassName MHVPChannelCallback::kClassName = "MHVPChannelCallback";
