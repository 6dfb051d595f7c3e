// Registers the classes of the server list and settings model with the class factory. The
// settings classes made so far are made directly, so there is nothing to register yet.

#include "Engine/ServerList/HVPSettings.h"

void halvaneRegisterServerList()
{
    HVPSettings::registerClass();
}
