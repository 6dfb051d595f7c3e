/*
 * Defines the name under which an object is cast to a pulled producer.
 */
#include "ZoduDideruz/Media/MMediaSourcePull.h"

const YClassName MMediaSourcePull::kClassName = "MMediaSourcePull";
