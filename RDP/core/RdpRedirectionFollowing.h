#pragma once
// The redirections one connection follows: the record of the last redirection packet, whether it
// asks for a new connection (a packet read inside the receive callback; the connection loop follows
// it once the callback has returned and the old transport is idle), how many were followed since
// the connection began (the active session's own included), and whether one of them led back to
// the address it came from.

#include "RDP/core/RdpRedirection.h"

#include <cstdint>

struct rdpRedirectionFollowing {
    rdpRedirection record;
    bool pending = false;
    uint32_t followed = 0;
    bool toItself = false;
};
