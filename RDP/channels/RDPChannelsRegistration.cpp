#include "RDP/channels/RDPDispPlugin.h"
#include "RDP/channels/RDPEIPlugin.h"

void halvaneRegisterRDPChannels()
{
    RDPDispPlugin::registerClass();
    RDPEIPlugin::registerClass();
}
