#include "Client/Desktop/Sources/Shell/MHVServerConnectionDelegate.h"

const YClassName MHVServerConnectionDelegate::kClassName = "MHVServerConnectionDelegate";
