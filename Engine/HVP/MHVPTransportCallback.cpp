#include "Engine/HVP/MHVPTransportCallback.h"

const YClassName MHVPTransportCallback::kClassName = "MHVPTransportCallback";
