#pragma once
// The input channel of an HVP session: its channel client, whether it has answered (started, or
// failed and gone: the session goes on without input, and waits for this answer before its
// channels count as ready), and every keysym that went down in this connection, so that a key-up
// of any other is not sent. The session binds the client's events and passes them here; its
// mutex guards this.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <vector>

class HVPClientModule;
class HVPInputClient;

class HVRemoteConnectionHVPInputChannel {
public:
    HVRemoteConnectionHVPInputChannel();
    ~HVRemoteConnectionHVPInputChannel();

    // Forgets the last connection's answer; the client stays until stop.
    void reset() { ready_ = false; }
    // A new client, which the session binds and starts.
    HVPInputClient* makeClient();
    void stop();
    HVPInputClient* client() const { return client_.get(); }
    YSmartPtr<HVPInputClient> clientReference() const;
    bool isClient(const HVPClientModule* module) const;
    bool isReady() const { return ready_; }

    void didStart() { ready_ = true; }
    // The channel failed: its client is stopped and forgotten.
    void didFail();

    // Notes a key event; true when the key went down before in this connection, so that its
    // key-up may go out.
    bool noteKey(uint32_t keysym, bool down);

private:
    YSmartPtr<HVPInputClient> client_;
    bool ready_ = false;
    std::vector<uint32_t> pressedKeys_;
};
