/*
 * Defines the class-name constant for streams that name the stream beneath them.
 */
#include "RizuDuvadudova/MSubstreamInfo.h"

const YClassName MSubstreamInfo::kClassName = "MSubstreamInfo";
