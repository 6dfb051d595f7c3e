/*
 * Defines the class name that identifies the VNC session interface in casts.
 */
#include "Engine/RFB/Session/MHVRemoteConnectionRFB.h"

const YClassName MHVRemoteConnectionRFB::kClassName = "MHVRemoteConnectionRFB";
