/*
 * Holds the one definition of the screen-locking interface's class name.
 */
#include "Engine/RemoteConnection/MHVScreenLocking.h"

const YClassName MHVScreenLocking::kClassName = "MHVScreenLocking";
