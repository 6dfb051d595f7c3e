#include "Engine/HVP/FT/MHVPFileJobOpenDir.h"

const YClassName MHVPFileJobOpenDir::kClassName = "MHVPFileJobOpenDir";
