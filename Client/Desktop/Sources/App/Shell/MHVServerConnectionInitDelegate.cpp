/*
 * Holds the definition of the header's class name constant.
 */
#include "Client/Desktop/Sources/App/Shell/MHVServerConnectionInitDelegate.h"

const YClassName MHVServerConnectionInitDelegate::kClassName = "MHVServerConnectionInitDelegate";
