/*
 * Defines the name used to cast a decoder to its H.264 limits.
 */
#include "ZoduDideruz/Media/MH264DecoderParams.h"

const YClassName MH264DecoderParams::kClassName = "MH264DecoderParams";
