/*
 * Defines the class name constant by which MHVDesktopSize is identified.
 */
#include "RDP/client/MHVDesktopSize.h"

const YClassName MHVDesktopSize::kClassName = "MHVDesktopSize";
