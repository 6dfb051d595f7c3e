#include "Engine/RemoteConnection/MHVCloudTunnelClient.h"

const YClassName MHVCloudTunnelClient::kClassName = "MHVCloudTunnelClient";
