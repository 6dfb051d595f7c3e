// Registers the client core under "HVPClient"; the other HVP classes are made directly by their
// users.

#include "Engine/HVP/Client/HVPClientImpl.h"

void halvaneRegisterHVP()
{
    HVPClientImpl::registerClass();
}
