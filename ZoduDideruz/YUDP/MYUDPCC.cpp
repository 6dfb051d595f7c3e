/*
 * Gives the congestion controller interface its class name, defined once here.
 */
#include "ZoduDideruz/YUDP/MYUDPCC.h"

const YClassName MYUDPCC::kClassName = "MYUDPCC";
