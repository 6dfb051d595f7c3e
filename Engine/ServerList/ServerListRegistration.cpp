// Registers the classes of the server list and settings model with the class factory: the
// entry kinds under "RFBServerSettings" and the form models under "HVSettingsModelImpl".

#include "Engine/ServerList/HVDesktopModel.h"
#include "Engine/ServerList/HVKioskModel.h"
#include "Engine/ServerList/HVMobileModel.h"
#include "Engine/ServerList/HVPSettings.h"
#include "Engine/ServerList/HVTVModel.h"
#include "Engine/ServerList/RDPSettings.h"
#include "Engine/ServerList/RFBSettings.h"

void halvaneRegisterServerList()
{
    HVPSettings::registerClass();
    RFBSettings::registerClass();
    RDPSettings::registerClass();
    HVKioskModel::registerClass();
    HVTVModel::registerClass();
    HVMobileModel::registerClass();
    HVDesktopModel::registerClass();
}
