#include "ZoduDideruz/Sockets/MOutputStreamBufferInfo.h"

const YClassName MOutputStreamBufferInfo::kClassName = "MOutputStreamBufferInfo";
