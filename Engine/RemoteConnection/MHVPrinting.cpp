/*
 * Defines the one name object that identifies the print-job interface.
 */
#include "Engine/RemoteConnection/MHVPrinting.h"

const YClassName MHVPrinting::kClassName = "MHVPrinting";
