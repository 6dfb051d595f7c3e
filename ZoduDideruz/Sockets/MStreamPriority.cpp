#include "ZoduDideruz/Sockets/MStreamPriority.h"

const YClassName MStreamPriority::kClassName = "MStreamPriority";
