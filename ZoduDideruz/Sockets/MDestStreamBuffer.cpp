#include "ZoduDideruz/Sockets/MDestStreamBuffer.h"

const YClassName MDestStreamBuffer::kClassName = "MDestStreamBuffer";
