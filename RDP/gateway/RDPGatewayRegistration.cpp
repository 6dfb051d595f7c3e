#include "RDP/gateway/Rdg.h"
#include "RDP/gateway/Tsg.h"

// The gateway's records are plain records made by their users; what registers is the openers of
// the HTTP and the RPC transport with the transport below them.
void halvaneRegisterRDPGateway()
{
    rdg_register_with_transport();
    tsg_register_with_transport();
}
