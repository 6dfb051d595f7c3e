/*
 * Defines the name HVGLVideoAlphaLayer's cast compares to offer this interface.
 */
#include "Engine/ViewerScene/MHVPVideoAlphaLayer.h"

const YClassName MHVPVideoAlphaLayer::kClassName = "MHVPVideoAlphaLayer";
