/*
 * Defines the name by which YInterfaceCast recognises this interface.
 */
#include "RizuDuvadudova/MInputStreamAsyncRead.h"

const YClassName MInputStreamAsyncRead::kClassName = "MInputStreamAsyncRead";
