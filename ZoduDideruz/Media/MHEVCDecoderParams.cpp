/*
 * Defines the class name that stands for the HEVC decoder interface in casts.
 */
#include "ZoduDideruz/Media/MHEVCDecoderParams.h"

const YClassName MHEVCDecoderParams::kClassName = "MHEVCDecoderParams";
