/*
 * Defines the class-name constant of the interface for step-by-step worker objects.
 */
#include "RizuDuvadudova/MThreadWorkerTarget.h"

const YClassName MThreadWorkerTarget::kClassName = "MThreadWorkerTarget";
