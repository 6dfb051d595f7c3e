#include "RDP/channels/RDPAudinPlugin.h"
#include "RDP/channels/RDPDispPlugin.h"
#include "RDP/channels/RDPEIPlugin.h"
#include "RDP/channels/RDPGFXPlugin.h"

void halvaneRegisterRDPChannels()
{
    RDPDispPlugin::registerClass();
    RDPEIPlugin::registerClass();
    RDPGFXPlugin::registerClass();
    RDPAudinPlugin::registerClass();
}
