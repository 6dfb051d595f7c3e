/*
 * Defines the class name constant by which MHVRemoteConnectionRDP is identified.
 */
#include "RDP/client/MHVRemoteConnectionRDP.h"

const YClassName MHVRemoteConnectionRDP::kClassName = "MHVRemoteConnectionRDP";
