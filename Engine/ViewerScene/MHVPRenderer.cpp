/*
 * Defines the name that the class factory and casts look up.
 */
#include "Engine/ViewerScene/MHVPRenderer.h"

const YClassName MHVPRenderer::kClassName = "MHVPRenderer";
