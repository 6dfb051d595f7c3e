#include "Client/Desktop/Sources/Shell/MHVServerConnectionInitDelegate.h"

const YClassName MHVServerConnectionInitDelegate::kClassName = "MHVServerConnectionInitDelegate";
