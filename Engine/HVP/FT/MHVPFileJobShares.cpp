#include "Engine/HVP/FT/MHVPFileJobShares.h"

const YClassName MHVPFileJobShares::kClassName = "MHVPFileJobShares";
