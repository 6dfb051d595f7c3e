#include "Engine/HVP/FT/MHVPFileJob.h"

const YClassName MHVPFileJob::kClassName = "MHVPFileJob";
