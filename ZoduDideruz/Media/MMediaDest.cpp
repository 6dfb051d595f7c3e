/*
 * Defines the name under which an object is cast to a sample consumer.
 */
#include "ZoduDideruz/Media/MMediaDest.h"

const YClassName MMediaDest::kClassName = "MMediaDest";
