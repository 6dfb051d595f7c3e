/*
 * Defines the name used to cast an encoder to its H.264 settings.
 */
#include "ZoduDideruz/Media/MH264EncoderParams.h"

const YClassName MH264EncoderParams::kClassName = "MH264EncoderParams";
