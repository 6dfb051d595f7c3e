/*
 * Defines the name that a sample buffer is cast with to reach its lock.
 */
#include "ZoduDideruz/Media/MMediaSampleBufferLocking.h"

const YClassName MMediaSampleBufferLocking::kClassName = "MMediaSampleBufferLocking";
