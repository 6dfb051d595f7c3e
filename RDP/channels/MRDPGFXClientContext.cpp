#include "RDP/channels/MRDPGFXClientContext.h"

const YClassName MRDPGFXClientContext::kClassName = "MRDPGFXClientContext";
