#include "RDP/update/RdpUpdateSurfaceCapture.h"

#include "RDP/encoding/Pcap.h"

rdpUpdateSurfaceCapture::~rdpUpdateSurfaceCapture()
{
    if (surfaceCommandCapture) pcap_close(surfaceCommandCapture);
}

void update_capture_record(rdpUpdateSurfaceCapture* capture, const uint8_t* command, uint32_t length)
{
    if (capture->dumpSurfaceCommands && capture->surfaceCommandCapture) {
        pcap_add_record(capture->surfaceCommandCapture, const_cast<uint8_t*>(command), length);
        pcap_flush(capture->surfaceCommandCapture);
    }
}
