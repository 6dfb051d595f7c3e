/*
 * Defines the class name that a cast to the paint-reporting interface uses.
 */
#include "Engine/RemoteConnection/MHVRemoteConnectionPaints.h"

const YClassName MHVRemoteConnectionPaints::kClassName = "MHVRemoteConnectionPaints";
