/*
 * Gives the statistics interface its class name, defined once here.
 */
#include "Engine/RemoteConnection/MHVRemoteConnectionInfo.h"

const YClassName MHVRemoteConnectionInfo::kClassName = "MHVRemoteConnectionInfo";
