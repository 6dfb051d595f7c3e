#include "Engine/HVP/MHVRemoteConnectionHVP.h"

const YClassName MHVRemoteConnectionHVP::kClassName = "MHVRemoteConnectionHVP";
