#include "RDP/channels/RDPDispPlugin.h"

void halvaneRegisterRDPChannels()
{
    RDPDispPlugin::registerClass();
}
