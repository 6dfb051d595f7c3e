#include "ZoduDideruz/Sockets/MStreamSocketInfo.h"

const YClassName MStreamSocketInfo::kClassName = "MStreamSocketInfo";
