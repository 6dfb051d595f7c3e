#include "Engine/RemoteConnection/MHVClipboardOperations.h"

const YClassName MHVClipboardOperations::kClassName = "MHVClipboardOperations";
