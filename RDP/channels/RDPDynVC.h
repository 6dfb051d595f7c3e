#pragma once
// The client side of the dynamic channel protocol inside the static channel "drdynvc": it reads
// the server's capabilities, create, data-first, data and close PDUs, answers them, and writes
// the plugins' messages as DATA_FIRST and DATA PDUs of at most 1600 bytes. A received PDU that
// fails (unknown channel, too short, refused by its plugin) is logged and dropped; the channels
// carry on with the next PDU. Standard-error warnings start "Warning %s (%d): ". Log tag
// "RDPDynVC".

#include "RDP/channels/HVWTSPlugin.h"
#include "RDP/channels/RDPChannel.h"

#include <cstdint>
#include <vector>

class RDPDVCMan;

class RDPDynVC : public RDPChannel {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr uint32_t kMaximumPDUBytes = 1600;

    enum Command : uint8_t { kCreate = 1, kDataFirst = 2, kData = 3, kClose = 4, kCapabilities = 5 };

    explicit RDPDynVC(RDPSVCPlugin* plugin);
    ~RDPDynVC() override;
    void* cast(YClassName name) const override;

    void loadPlugins(const std::vector<YSmartPtr<HVWTSPlugin>>& plugins);
    void connecting() override;
    void receive(YSmartPtr<wStream> stream) override;

    // One message on the channel; 0, or 1 when a PDU could not be sent. Any thread.
    uint32_t writeData(uint32_t channelId, const uint8_t* bytes, uint32_t size);
    uint32_t pushEvent(RDP_EVENT* event);

    RDPDVCMan* manager() const { return manager_.get(); }
    uint16_t version() const { return version_; }

private:
    uint32_t dispatch(wStream* s, uint8_t command, uint8_t sp, uint8_t cbChId);
    uint32_t processCapabilityRequest(wStream* s);
    uint32_t processCreateRequest(wStream* s, uint8_t cbChId);
    uint32_t processDataFirst(wStream* s, uint8_t sp, uint8_t cbChId);
    uint32_t processData(wStream* s, uint8_t cbChId);
    uint32_t processClose(wStream* s, uint8_t cbChId);
    int32_t sendBytes(const uint8_t* bytes, uint64_t size);
    // The bytes of every PDU of one message together.
    static uint64_t writtenBytes(uint32_t channelId, uint32_t size);

    uint16_t version_ = 0;
    uint16_t priorityCharges_[4] = {};
    YSmartPtr<RDPDVCMan> manager_;
};
