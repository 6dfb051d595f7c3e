/*
 * Gives the clipboard client interface's class name its single definition.
 */
#include "Engine/HVP/Client/Clipboard/MHVPClipboardClient.h"

const YClassName MHVPClipboardClient::kClassName = "MHVPClipboardClient";
