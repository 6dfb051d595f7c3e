/*
 * Defines the class name that identifies the gesture interface in casts.
 */
#include "Engine/RFB/Session/MHVAppleGestures.h"

const YClassName MHVAppleGestures::kClassName = "MHVAppleGestures";
