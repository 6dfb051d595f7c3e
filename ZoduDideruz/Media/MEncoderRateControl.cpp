/*
 * Defines the name under which an encoder is cast to this interface.
 */
#include "ZoduDideruz/Media/MEncoderRateControl.h"

const YClassName MEncoderRateControl::kClassName = "MEncoderRateControl";
