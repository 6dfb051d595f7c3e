/*
 * Defines the name HVGLVideoLayer's cast compares to offer this interface.
 */
#include "Engine/ViewerScene/MHVPVideoLayer.h"

const YClassName MHVPVideoLayer::kClassName = "MHVPVideoLayer";
