// Registers the cloud session with the class factory under its own name.

#include "ZoduDideruz/HTTPProto/GS/HVGSConnection.h"

void halvaneRegisterGSConnection()
{
    HVGSConnection::registerClass();
}
