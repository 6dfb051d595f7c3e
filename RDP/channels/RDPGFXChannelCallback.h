#pragma once
// The open graphics pipeline channel: advertises the client's capabilities when it opens,
// decompresses each message and reads its PDUs into the plugin's client context, acknowledges
// every frame and keeps what the server confirmed. Its closing resets the plugin.

#include "RDP/channels/HVWTSVirtualChannelCallback.h"
#include "RDP/channels/RDPGFXPduReader.h"

#include "RizuDuvadudova/YObject.h"

class HVWTSVirtualChannel;
class RDPGFXPlugin;

class RDPGFXChannelCallback : public YObject, public HVWTSVirtualChannelCallback, private RDPGFXPduReader {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    RDPGFXChannelCallback(RDPGFXPlugin* plugin, HVWTSVirtualChannel* channel);
    ~RDPGFXChannelCallback() override;
    void* cast(YClassName name) const override;

    // 0, 1359 when the message does not decompress, else the first failing PDU's code.
    uint32_t OnDataReceived(uint32_t size, const uint8_t* bytes) override;
    uint32_t OnOpen() override;
    uint32_t OnClose() override;

    bool capsConfirmReceived() const { return confirmed_; }
    uint32_t confirmedVersion() const { return confirmedVersion_; }
    uint32_t confirmedFlags() const { return confirmedFlags_; }

private:
    uint32_t capsConfirmed(uint32_t version, uint32_t flags) override;
    void frameStarted(uint32_t frameId) override;
    uint32_t frameEnded(uint32_t frameId) override;

    RDPGFXPlugin* plugin_; // the plugin outlives its channels
    HVWTSVirtualChannel* channel_; // cleared when the channel closes
    bool confirmed_ = false;
    uint32_t confirmedVersion_ = 0;
    uint32_t confirmedFlags_ = 0;
};
