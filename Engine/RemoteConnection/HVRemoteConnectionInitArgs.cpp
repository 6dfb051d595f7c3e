/*
 * Lets the init record be cast to its own class by name, leaving other names to YObject, and fixes
 * the order in which its object references are dropped on destruction.
 */
#include "Engine/RemoteConnection/HVRemoteConnectionInitArgs.h"

const YClassName HVRemoteConnectionInitArgs::kClassName = "HVRemoteConnectionInitArgs";

HVRemoteConnectionInitArgs::HVRemoteConnectionInitArgs() = default;

HVRemoteConnectionInitArgs::~HVRemoteConnectionInitArgs()
{
    // Released in the reverse order of the fields.
    attachment = nullptr;
    hostsTable = nullptr;
    appSettings = nullptr;
    rdGateway = nullptr;
    sshServer = nullptr;
    settings = nullptr;
}

void* HVRemoteConnectionInitArgs::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
