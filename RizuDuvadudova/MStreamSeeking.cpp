/*
 * Defines the class-name constant of the interface for streams with a movable position.
 */
#include "RizuDuvadudova/MStreamSeeking.h"

const YClassName MStreamSeeking::kClassName = "MStreamSeeking";
