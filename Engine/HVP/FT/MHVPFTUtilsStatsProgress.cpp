#include "Engine/HVP/FT/MHVPFTUtilsStatsProgress.h"

const YClassName MHVPFTUtilsStatsProgress::kClassName = "MHVPFTUtilsStatsProgress";
