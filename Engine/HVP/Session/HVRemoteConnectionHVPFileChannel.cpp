/*
 * Makes, queries and stops the one file client of a session. The counted object and the plain
 * pointer into it are set and cleared together, so the pointer does not outlive its object.
 */
#include "Engine/HVP/Session/HVRemoteConnectionHVPFileChannel.h"

#include "Engine/HVP/Client/HVPClientModule.h"
#include "Engine/HVP/MHVPFileClient.h"
#include "RizuDuvadudova/YClassFactory.h"

HVRemoteConnectionHVPFileChannel::HVRemoteConnectionHVPFileChannel() = default;

HVRemoteConnectionHVPFileChannel::~HVRemoteConnectionHVPFileChannel() = default;

HVPClientModule* HVRemoteConnectionHVPFileChannel::makeClient(const YClassFactory* factory)
{
    object_ = factory->createInstance(true, MHVPFileClient::kClassName);
    client_ = object_ ? YCastPtr<MHVPFileClient>(object_.get()) : nullptr;
    HVPClientModule* module = object_ ? YCastPtr<HVPClientModule>(object_.get()) : nullptr;
    // An object with only one of the two interfaces is released again.
    if (client_ && module) return module;
    object_ = nullptr;
    client_ = nullptr;
    return nullptr;
}

void HVRemoteConnectionHVPFileChannel::stop()
{
    if (!client_) return;
    // Stopped while object_ still keeps the client alive.
    client_->stop();
    client_ = nullptr;
    object_ = nullptr;
}

bool HVRemoteConnectionHVPFileChannel::isBusy() const
{
    return client_ && client_->hasJobInProgress();
}
