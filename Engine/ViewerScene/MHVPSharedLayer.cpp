/*
 * Holds the single definition of the interface's static class name.
 */
#include "Engine/ViewerScene/MHVPSharedLayer.h"

const YClassName MHVPSharedLayer::kClassName = "MHVPSharedLayer";
