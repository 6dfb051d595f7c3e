// Registers the classes of the remote-connection framework with the class factory.

#include "Engine/RemoteConnection/HVConnectorGSImpl.h"
#include "Engine/RemoteConnection/HVConnectorSSHImpl.h"
#include "Engine/RemoteConnection/HVKeymap.h"
#include "Engine/RemoteConnection/HVPasteboardManagerMemory.h"
#include "Engine/RemoteConnection/RFBKeymapStrings.h"

void halvaneRegisterRemoteConnection()
{
    HVKeymap::registerClass();
    RFBKeymapStrings::registerClass();
    HVConnectorSSHImpl::registerClass();
    HVConnectorGSImpl::registerClass();
    HVPasteboardManagerMemory::registerClass();
}
