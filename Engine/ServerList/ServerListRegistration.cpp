// Registers the classes of the server list and settings model with the class factory. The
// settings classes made so far are made directly, so there is nothing to register yet.

#include "Engine/ServerList/HVPSettings.h"
#include "Engine/ServerList/RDPSettings.h"
#include "Engine/ServerList/RFBSettings.h"

void halvaneRegisterServerList()
{
    HVPSettings::registerClass();
    RFBSettings::registerClass();
    RDPSettings::registerClass();
}
