/*
 * Defines the name that a codec is cast with to reach its hardware controls.
 */
#include "ZoduDideruz/Media/MHardwareCodecParams.h"

const YClassName MHardwareCodecParams::kClassName = "MHardwareCodecParams";
