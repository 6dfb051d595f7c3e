#pragma once
// The RDP TLS layer's connection of the RDP benchmarks: made the way the transport makes it, over
// a socketpair to a raw OpenSSL peer thread that sinks every byte or sends the given bytes over
// and over until the connection goes; and a read of a stream that waits while it has nothing.

#include "RDP/update/RdpSettings.h"
#include "RDP/core/RdpTls.h"

#include <atomic>
#include <thread>
#include <vector>

namespace halvane::bench {

class RdpTlsPeerConnection {
public:
    // Empty bytes: the peer sinks.
    explicit RdpTlsPeerConnection(std::vector<char> peerSends);
    ~RdpTlsPeerConnection();
    RdpTlsPeerConnection(const RdpTlsPeerConnection&) = delete;
    RdpTlsPeerConnection& operator=(const RdpTlsPeerConnection&) = delete;

    rdpClientSettings* settings() const { return settings_; }

    YSmartPtr<rdpTls> tls;
    bool connected = false;

private:
    rdpClientSettings* settings_ = nullptr;
    int pair_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The stream's read, waiting on it while nothing is there: its result.
YResult readWaiting(YInputStream* input, void* buffer, uint64_t length, uint64_t* count);

} // namespace halvane::bench
