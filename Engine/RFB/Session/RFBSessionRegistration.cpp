/*
 * Registers RFBConnection through a free function that needs no class header.
 */
#include "Engine/RFB/Session/RFBConnection.h"

void halvaneRegisterRFBSession()
{
    RFBConnection::registerClass();
}
