/*
 * Holds the one definition of the class name the header declares.
 */
#include "Engine/Connectors/MHVCloudTunnelClient.h"

const YClassName MHVCloudTunnelClient::kClassName = "MHVCloudTunnelClient";
