#include "RDP/channels/MHVRDPExtendedInput.h"

const YClassName MHVRDPExtendedInput::kClassName = "MHVRDPExtendedInput";
