/*
 * Holds the one definition of the view-resize interface's class name.
 */
#include "Engine/RemoteConnection/MHVViewResize.h"

const YClassName MHVViewResize::kClassName = "MHVViewResize";
