/*
 * Defines the class name constant that the header declares.
 */
#include "Client/Desktop/Sources/App/Shell/MHVServerConnectionDelegate.h"

const YClassName MHVServerConnectionDelegate::kClassName = "MHVServerConnectionDelegate";
