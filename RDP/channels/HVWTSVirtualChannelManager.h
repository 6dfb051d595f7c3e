#pragma once
// The dynamic channel manager as its plugins see it.

#include "RizuDuvadudova/MObject.h"

#include <cstdint>

class HVWTSListenerCallback;
class HVWTSVirtualChannel;
struct RDP_EVENT;

class HVWTSVirtualChannelManager : public MObject {
public:
    static const YClassName kClassName; // "HVWTSVirtualChannelManager"

    // Registers the listener for a channel name (copied); flags are kept, never read. The
    // listener record goes into *listener when one is given. Returns 0.
    virtual uint32_t CreateListener(const char* name, uint32_t flags, HVWTSListenerCallback* callback,
                                    void** listener) = 0;
    // Hands an event to the session; 0 when it was pushed.
    virtual uint32_t PushEvent(RDP_EVENT* event) = 0;
    // The open channel with that id, or null.
    virtual HVWTSVirtualChannel* FindChannelById(uint32_t channelId) = 0;
protected:
    HVWTSVirtualChannelManager() = default;
    ~HVWTSVirtualChannelManager() = default;
};
