/*
 * Passes a channel's messages and events on to its plugin, or reports CHANNEL_RC_NOT_CONNECTED
 * while none is set.
 */
#include "RDP/channels/RDPChannel.h"
#include "RDP/channels/RDPChanMan.h"

const YClassName RDPChannel::kClassName = "RDPChannel";

void* RDPChannel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

int32_t RDPChannel::sendPDU(YSmartPtr<wStream> stream)
{
    if (!plugin_) return CHANNEL_RC_NOT_CONNECTED;
    return svc_plugin_send(plugin_, std::move(stream));
}

int32_t RDPChannel::sendPDUs(YSmartPtr<wStream> stream, uint64_t pieceBytes)
{
    if (!plugin_) return CHANNEL_RC_NOT_CONNECTED;
    return svc_plugin_send_pieces(plugin_, std::move(stream), pieceBytes);
}

int32_t RDPChannel::sendEvent(RDP_EVENT* event)
{
    if (!plugin_) {
        // The caller has given the event away even when this fails, so it must be freed here or it
        // would leak.
        hrdp_event_free(event);
        return CHANNEL_RC_NOT_CONNECTED;
    }
    return svc_plugin_send_event(plugin_, event);
}
