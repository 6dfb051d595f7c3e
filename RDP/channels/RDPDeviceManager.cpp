#include "RDP/channels/RDPDeviceManager.h"

const YClassName RDPDeviceManager::kClassName = "RDPDeviceManager";

RDPDeviceManager::RDPDeviceManager(RDPSVCPlugin* plugin) : plugin_(plugin) {}

RDPDeviceManager::~RDPDeviceManager()
{
    stopAll();
}

void* RDPDeviceManager::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void RDPDeviceManager::addDevice(YSmartPtr<RDPDevice> device)
{
    device->setDeviceId(nextIdentifier());
    devices_.push_back(std::move(device));
}

RDPDevice* RDPDeviceManager::deviceForId(uint32_t identifier) const
{
    for (const YSmartPtr<RDPDevice>& device : devices_)
        if (device->deviceId() == identifier) return device.get();
    return nullptr;
}

void RDPDeviceManager::startAll()
{
    for (const YSmartPtr<RDPDevice>& device : devices_) device->start();
}

void RDPDeviceManager::stopAll()
{
    for (const YSmartPtr<RDPDevice>& device : devices_) device->stop();
}
