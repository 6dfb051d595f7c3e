/*
 * Registers RDPConnection behind a plain function, so callers need not include its header.
 */
#include "RDP/client/RDPConnection.h"

void halvaneRegisterRDPClient()
{
    RDPConnection::registerClass();
}
