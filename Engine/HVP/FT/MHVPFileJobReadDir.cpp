#include "Engine/HVP/FT/MHVPFileJobReadDir.h"

const YClassName MHVPFileJobReadDir::kClassName = "MHVPFileJobReadDir";
