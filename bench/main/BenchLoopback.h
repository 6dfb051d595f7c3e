#pragma once
// Helpers shared by the network benchmarks.

namespace halvane::bench {

// A connected loopback TCP pair of raw blocking descriptors.
void rawTCPPair(int* client, int* server);

} // namespace halvane::bench
