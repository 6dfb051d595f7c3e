/*
 * Defines the class name by which casts find this interface.
 */
#include "Engine/RemoteConnection/Windows/MHVWindowOperations.h"

const YClassName MHVWindowOperations::kClassName = "MHVWindowOperations";
