/*
 * Defines the class name that a cast to the RDP interface uses.
 */
#include "Engine/RemoteConnection/MHVRemoteConnectionRDP.h"

const YClassName MHVRemoteConnectionRDP::kClassName = "MHVRemoteConnectionRDP";
