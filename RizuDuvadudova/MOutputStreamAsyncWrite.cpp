/*
 * Defines the class-name constant of the interface for queued, asynchronous stream writes.
 */
#include "RizuDuvadudova/MOutputStreamAsyncWrite.h"

const YClassName MOutputStreamAsyncWrite::kClassName = "MOutputStreamAsyncWrite";
