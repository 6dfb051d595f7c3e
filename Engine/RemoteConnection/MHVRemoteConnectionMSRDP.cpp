/*
 * Gives the external-program session interface its class name, defined once.
 */
#include "Engine/RemoteConnection/MHVRemoteConnectionMSRDP.h"

const YClassName MHVRemoteConnectionMSRDP::kClassName = "MHVRemoteConnectionMSRDP";
