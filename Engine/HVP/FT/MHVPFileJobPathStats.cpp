#include "Engine/HVP/FT/MHVPFileJobPathStats.h"

const YClassName MHVPFileJobPathStats::kClassName = "MHVPFileJobPathStats";
