#include "Engine/HVP/FT/MHVPFileJobWrite.h"

const YClassName MHVPFileJobWrite::kClassName = "MHVPFileJobWrite";
