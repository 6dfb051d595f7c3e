/*
 * Defines the class-name constant of MHVChat, the text "MHVChat".
 */
#include "Client/Desktop/Sources/Chat/MHVChat.h"

const YClassName MHVChat::kClassName = "MHVChat";
