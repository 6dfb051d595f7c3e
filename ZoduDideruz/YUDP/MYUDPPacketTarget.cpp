/*
 * Defines the class name that casts to this interface compare against.
 */
#include "ZoduDideruz/YUDP/MYUDPPacketTarget.h"

const YClassName MYUDPPacketTarget::kClassName = "MYUDPPacketTarget";
