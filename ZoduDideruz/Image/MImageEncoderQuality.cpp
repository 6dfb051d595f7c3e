/*
 * Gives the quality interface's class name its single definition.
 */
#include "ZoduDideruz/Image/MImageEncoderQuality.h"

const YClassName MImageEncoderQuality::kClassName = "MImageEncoderQuality";
