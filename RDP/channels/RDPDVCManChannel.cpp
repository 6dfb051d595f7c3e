/*
 * Carries the data of one dynamic channel: writes go out through the manager's owner under the
 * channel's id, and incoming fragments become whole messages for the plugin's callback. Input is
 * in one of three states: skipping a refused message, filling assembling_, or neither, when a data
 * PDU is a message by itself. receiveDataFirst chooses the state and receiveData moves it on.
 */
#include "RDP/channels/RDPDVCManChannel.h"

#include "RDP/channels/RDPDVCMan.h"
#include "RDP/channels/RDPDynVC.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMemory.h"

namespace {

constexpr const char* kRDPDVCManChannelTag = "RDPDVCMan";

} // namespace

const YClassName RDPDVCManChannel::kClassName = "RDPDVCManChannel";

RDPDVCManChannel::RDPDVCManChannel(RDPDVCMan* manager, uint32_t channelId) : manager_(manager), channelId_(channelId) {}

RDPDVCManChannel::~RDPDVCManChannel()
{
    if (callback_) callback_->OnClose();
}

void* RDPDVCManChannel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == HVWTSVirtualChannel::kClassName)
        return const_cast<HVWTSVirtualChannel*>(static_cast<const HVWTSVirtualChannel*>(this));
    return YObject::cast(name);
}

uint32_t RDPDVCManChannel::Write(uint32_t size, const uint8_t* bytes, void*)
{
    return manager_->owner()->writeData(channelId_, bytes, size);
}

uint32_t RDPDVCManChannel::Close()
{
    YLog(kRDPDVCManChannelTag, this, kYLogLevelDebug, "id=%d", int(channelId_));
    return 1;
}

uint32_t RDPDVCManChannel::receiveDataFirst(uint32_t length)
{
    assembling_ = nullptr;
    skipping_ = 0;
    if (length > RDPDVCMan::kMaximumMessageBytes) {
        YLog(kRDPDVCManChannelTag, this, kYLogLevelWarn, "message of %u bytes refused", unsigned(length));
        skipping_ = length;
        return 1;
    }
    // Not zeroed: the message is handed on only once every byte of it has arrived.
    auto* bytes = static_cast<uint8_t*>(YMalloc(length ? length : 1));
    if (!bytes) return 1;
    YSmartPtr<wStream> buffer = YMake<wStream>();
    buffer->initWithBuffer(bytes, length, true);
    assembling_ = buffer;
    // A message of length 0 is complete only when receiveData comes with size 0; a longer fragment
    // overruns it.
    assemblingLength_ = length;
    return 0;
}

uint32_t RDPDVCManChannel::receiveData(const uint8_t* bytes, uint32_t size)
{
    // A refused length of 33554433 is counted down by the size of each fragment; the minimum stops
    // the count at 0 when the last one is larger than the rest.
    if (skipping_ != 0) {
        // The rest of a refused message: dropped, and the one after it is read again.
        skipping_ -= std::min<uint64_t>(skipping_, size);
        return 0;
    }
    if (!assembling_) return callback_ ? callback_->OnDataReceived(size, bytes) : 0;
    wStream* buffer = assembling_.get();
    // The position never passes the declared length, so the subtraction cannot wrap. With 6 of 10
    // bytes present, a fragment of 4 completes the message and one of 5 is refused.
    if (size > assemblingLength_ - ws_position(buffer)) {
        YLog(kRDPDVCManChannelTag, this, kYLogLevelWarn, "data exceeding declared length!");
        assembling_ = nullptr;
        return 1;
    }
    ws_put_bytes(buffer, bytes, size);
    if (ws_position(buffer) < assemblingLength_) return 0;
    // Held until the callback returns: the buffer is the message it reads.
    YSmartPtr<wStream> whole = std::move(assembling_);
    return callback_ ? callback_->OnDataReceived(assemblingLength_, whole->data) : 0;
}
