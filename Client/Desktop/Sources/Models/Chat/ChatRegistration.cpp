// Registers the classes of the chat with the class factory: the one chat model of the process.

#include "Client/Desktop/Sources/Models/Chat/HVChat.h"

void halvaneRegisterChat()
{
    HVChat::registerClass();
}
