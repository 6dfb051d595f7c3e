#include "Engine/HVP/FT/MHVPFileJobWithResult.h"

const YClassName MHVPFileJobWithResult::kClassName = "MHVPFileJobWithResult";
