#include "ZoduDideruz/Sockets/MMultichannelSource.h"

const YClassName MMultichannelSource::kClassName = "MMultichannelSource";
