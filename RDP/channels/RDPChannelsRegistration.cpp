/*
 * Registers the classes of the channel plugins, the video manager and the redirected devices in
 * one call.
 */
#include "RDP/channels/RDPAudinPlugin.h"
#include "RDP/channels/RDPDeviceDisk.h"
#include "RDP/channels/RDPDevicePrinter.h"
#include "RDP/channels/RDPDispPlugin.h"
#include "RDP/channels/RDPEIPlugin.h"
#include "RDP/channels/RDPGFXPlugin.h"
#include "RDP/channels/RDPGFXVideoManager.h"

// A class joins the set only through its own line here.
void halvaneRegisterRDPChannels()
{
    RDPDispPlugin::registerClass();
    RDPEIPlugin::registerClass();
    RDPGFXPlugin::registerClass();
    RDPGFXVideoManager::registerClass();
    RDPAudinPlugin::registerClass();
    RDPDeviceDisk::registerClass();
    RDPDevicePrinter::registerClass();
}
