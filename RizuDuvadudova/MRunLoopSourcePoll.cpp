/*
 * Defines the class-name constant for run-loop sources that are asked for readiness.
 */
#include "RizuDuvadudova/MRunLoopSourcePoll.h"

const YClassName MRunLoopSourcePoll::kClassName = "MRunLoopSourcePoll";
