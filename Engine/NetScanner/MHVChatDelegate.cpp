/*
 * Defines the class name that the chat transport interface declares.
 */
#include "Engine/NetScanner/MHVChatDelegate.h"

const YClassName MHVChatDelegate::kClassName = "MHVChatDelegate";
