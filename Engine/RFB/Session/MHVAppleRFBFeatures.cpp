#include "Engine/RFB/Session/MHVAppleRFBFeatures.h"

const YClassName MHVAppleRFBFeatures::kClassName = "MHVAppleRFBFeatures";
