#include "Engine/HVP/FT/MHVPFileCancellator.h"

const YClassName MHVPFileCancellator::kClassName = "MHVPFileCancellator";
