#include "Engine/HVP/FT/MHVPFileJobGetIcon.h"

const YClassName MHVPFileJobGetIcon::kClassName = "MHVPFileJobGetIcon";
