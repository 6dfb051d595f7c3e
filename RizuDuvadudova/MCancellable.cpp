/*
 * Defines the name YInterfaceCast compares when asked for this interface.
 */
#include "RizuDuvadudova/MCancellable.h"

const YClassName MCancellable::kClassName = "MCancellable";
