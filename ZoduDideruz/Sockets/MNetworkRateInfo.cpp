#include "ZoduDideruz/Sockets/MNetworkRateInfo.h"

const YClassName MNetworkRateInfo::kClassName = "MNetworkRateInfo";
