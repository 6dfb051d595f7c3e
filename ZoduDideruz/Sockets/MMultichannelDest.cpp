#include "ZoduDideruz/Sockets/MMultichannelDest.h"

const YClassName MMultichannelDest::kClassName = "MMultichannelDest";
