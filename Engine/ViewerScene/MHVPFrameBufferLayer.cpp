/*
 * Gives the class name declared in the header its one definition.
 */
#include "Engine/ViewerScene/MHVPFrameBufferLayer.h"

const YClassName MHVPFrameBufferLayer::kClassName = "MHVPFrameBufferLayer";
