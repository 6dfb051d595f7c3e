#pragma once
// Helpers shared by the network benchmarks.

namespace halvane::bench {

// A listening TCP socket on 127.0.0.1 at a port the system chose, written to *port.
int listenLoopback(int backlog, int* port);

// A connected loopback TCP pair of raw blocking descriptors.
void rawTCPPair(int* client, int* server);

} // namespace halvane::bench
