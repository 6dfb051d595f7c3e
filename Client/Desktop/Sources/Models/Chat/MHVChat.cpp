/*
 * Defines the class name that the abstract chat interface declares.
 */
#include "Client/Desktop/Sources/Models/Chat/MHVChat.h"

const YClassName MHVChat::kClassName = "MHVChat";
