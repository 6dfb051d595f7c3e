#include "Engine/RemoteConnection/MHVDesktopSize.h"

const YClassName MHVDesktopSize::kClassName = "MHVDesktopSize";
