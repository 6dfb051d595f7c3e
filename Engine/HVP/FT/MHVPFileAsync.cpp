#include "Engine/HVP/FT/MHVPFileAsync.h"

const YClassName MHVPFileAsync::kClassName = "MHVPFileAsync";
