/*
 * Keeps the input client and the list of pressed keys behind the session's input. Making a client
 * does not make the channel ready; only a start or a failure does, and stopping leaves that answer
 * as it was.
 */
#include "Engine/HVP/Session/HVRemoteConnectionHVPInputChannel.h"

#include "Engine/HVP/Client/HVPInputClient.h"

#include <algorithm>

HVRemoteConnectionHVPInputChannel::HVRemoteConnectionHVPInputChannel() = default;

HVRemoteConnectionHVPInputChannel::~HVRemoteConnectionHVPInputChannel() = default;

HVPInputClient* HVRemoteConnectionHVPInputChannel::makeClient()
{
    client_ = YMake<HVPInputClient>();
    return client_.get();
}

void HVRemoteConnectionHVPInputChannel::stop()
{
    if (!client_) return;
    client_->stop();
    client_ = nullptr;
}

YSmartPtr<HVPInputClient> HVRemoteConnectionHVPInputChannel::clientReference() const
{
    return client_;
}

bool HVRemoteConnectionHVPInputChannel::isClient(const HVPClientModule* module) const
{
    // Without a client even a null module is no match.
    return client_ && module == static_cast<const HVPClientModule*>(client_.get());
}

void HVRemoteConnectionHVPInputChannel::didFail()
{
    stop();
    ready_ = true;
}

bool HVRemoteConnectionHVPInputChannel::noteKey(uint32_t keysym, bool down)
{
    const bool wasPressed = std::find(pressedKeys_.begin(), pressedKeys_.end(), keysym) != pressedKeys_.end();
    // Each keysym is added once and stays after its key-up, so repeats do not lengthen the list.
    if (!wasPressed && down) pressedKeys_.push_back(keysym);
    return wasPressed;
}
