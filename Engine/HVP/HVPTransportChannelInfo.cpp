/*
 * Gives the class name its one definition, which cast() in the header compares against.
 */
#include "Engine/HVP/HVPTransportChannelInfo.h"

const YClassName HVPTransportChannelInfo::kClassName = "HVPTransportChannelInfo";
