#include "Engine/HVP/FT/MHVPFileJobOpen.h"

const YClassName MHVPFileJobOpen::kClassName = "MHVPFileJobOpen";
