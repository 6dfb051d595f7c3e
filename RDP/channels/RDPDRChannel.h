#pragma once
// The device redirection protocol on "rdpdr": it answers the server's announce, capability and
// client-id exchange, announces the devices of its manager and hands every I/O request to the
// device that owns it. It runs on its plugin's thread; the devices answer on their own threads.

#include "RDP/channels/RDPDeviceManager.h"
#include "RDP/channels/RDPChannel.h"

#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <string>

class RDPDRChannel : public RDPChannel {
    Y_DECLARE_CLASS_NAME()
public:
    RDPDRChannel(RDPSVCPlugin* plugin, const YString* clientName);
    ~RDPDRChannel() override;
    void* cast(YClassName name) const override;

    // Starts every registered device.
    void connecting() override;
    void receive(YSmartPtr<wStream> stream) override { receivePDU(std::move(stream)); }
    void receivePDU(YSmartPtr<wStream> stream);

    RDPDeviceManager* deviceManager() const { return devices_.get(); }

private:
    void receiveCore(uint16_t packetId, YSmartPtr<wStream> stream);
    void receivePrinting(uint16_t packetId, wStream* stream);
    void serverAnnounce(wStream* stream);
    void serverCapabilities(wStream* stream);
    void clientIdConfirm(wStream* stream);
    void ioRequest(YSmartPtr<wStream> stream);
    void sendAnnounceReply();
    void sendClientName();
    void sendCapabilities();
    // With userLoggedOn (or a version 5 server) every device; otherwise only smart cards.
    void sendDeviceList(bool userLoggedOn);
    YSmartPtr<wStream> newPDU(uint16_t packetId, uint64_t bodyBytes);

    YSmartPtr<RDPDeviceManager> devices_;
    YSmartPtr<YString> clientName_;
    std::string clientNameUTF8_;
    uint16_t versionMajor_ = 0;
    uint16_t versionMinor_ = 0;
    uint32_t clientId_ = 0;
};
