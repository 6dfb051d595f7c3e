#include "RDP/gateway/Rdg.h"

// The gateway's records are plain records made by their users; what registers is the HTTP
// transport's opener with the transport below it.
void halvaneRegisterRDPGateway()
{
    rdg_register_with_transport();
}
