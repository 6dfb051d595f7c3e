/*
 * Defines the class-name constant of the interface for flushable output streams.
 */
#include "RizuDuvadudova/MOutputStreamFlush.h"

const YClassName MOutputStreamFlush::kClassName = "MOutputStreamFlush";
