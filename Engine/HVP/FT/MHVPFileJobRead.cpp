#include "Engine/HVP/FT/MHVPFileJobRead.h"

const YClassName MHVPFileJobRead::kClassName = "MHVPFileJobRead";
