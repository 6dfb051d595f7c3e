#pragma once
// One open dynamic channel: its id, the plugin's callback (retained) and the buffer that
// reassembles a message announced by a data-first PDU. Its release tells the plugin (OnClose).

#include "RDP/channels/HVWTSVirtualChannel.h"
#include "RDP/channels/HVWTSVirtualChannelCallback.h"
#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class RDPDVCMan;

class RDPDVCManChannel : public YObject, public HVWTSVirtualChannel {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    RDPDVCManChannel(RDPDVCMan* manager, uint32_t channelId);
    ~RDPDVCManChannel() override;
    void* cast(YClassName name) const override;

    // HVWTSVirtualChannel.
    uint32_t Write(uint32_t size, const uint8_t* bytes, void* reserved) override;
    uint32_t Close() override;
    uint32_t GetChannelId() override { return channelId_; }

    HVWTSVirtualChannelCallback* callback() const { return callback_.get(); }
    void setCallback(HVWTSVirtualChannelCallback* callback) { callback_ = callback; }

    // Reassembly (the session thread only). A data-first PDU starts a message of `length`
    // bytes, dropping an unfinished one; 1 when the length is refused, and then the message's
    // bytes are skipped. receiveData delivers whole messages; 1 when a fragment overruns.
    uint32_t receiveDataFirst(uint32_t length);
    uint32_t receiveData(const uint8_t* bytes, uint32_t size);

private:
    RDPDVCMan* manager_; // the manager owns its channels
    uint32_t channelId_;
    YSmartPtr<HVWTSVirtualChannelCallback> callback_;
    YSmartPtr<wStream> assembling_;
    uint32_t assemblingLength_ = 0;
    // Bytes still to come of a message whose length was refused.
    uint64_t skipping_ = 0;
};
