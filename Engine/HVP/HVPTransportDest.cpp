/*
 * Carries what one session sends, first as framed messages in a buffered stream and after the
 * switch on channel 0 of a multichannel destination. replaceOutputStream() comes first and picks
 * the route: a socket with channels serves as the multiplexer at once, a plain one gets a buffer
 * until switchToTransport() puts a writer in its place. writeMessage() works on whatever
 * currentOutput_ is at the moment, while acks and ack requests need the writer made here. The
 * methods share this state under mutex_.
 */
#include "Engine/HVP/HVPTransportDest.h"

#include "Engine/HVP/Protocol/HVP.h"
#include "Engine/HVP/Protocol/HVPFixedWidth.h"
#include "Engine/HVP/Protocol/HVPFrame.h"

#include "RizuDuvadudova/Common/YWriteByteBuffer.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YTime.h"
#include "ZoduDideruz/Sockets/MStreamSocketInfo.h"
#include "ZoduDideruz/Sockets/YDestStreamingBuffer.h"
#include "ZoduDideruz/Sockets/YSocket.h"

#include <mutex>

const YClassName HVPTransportDest::kClassName = "HVPTransportDest";

namespace {

constexpr const char* kHVPTransportDestTag = "HVPTransportDest";
constexpr uint8_t kHVPTransportDestAckRequestType = 1;
constexpr uint8_t kHVPTransportDestAckType = 2;

} // namespace

HVPTransportDest::HVPTransportDest() = default;

HVPTransportDest::~HVPTransportDest()
{
    // The raw output is left alone here; cancel() is the call that ends it too.
    if (ownWriter_) ownWriter_->cancel();
}

void* HVPTransportDest::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVPTransportDest::detachCurrentOutputLocked()
{
    // A stream of another kind is merely let go.
    if (YDestStreamingBuffer* buffer = YCastPtr<YDestStreamingBuffer>(currentOutput_.get())) {
        // Everything it holds goes out first; letting it go must not close the session's stream.
        buffer->flush();
        buffer->failureListeners().clear();
        buffer->setDestination(nullptr);
    }
    currentOutput_ = nullptr;
}

void HVPTransportDest::replaceOutputStream(YOutputStream* output, bool useProxyRateInfo)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YLog(kHVPTransportDestTag, this, kYLogLevelDebug, "replacing output stream");
    rawOutput_ = output;
    rateInfo_ = nullptr;
    multiplexer_ = nullptr;
    proxyRateInfo_ = nullptr;
    socketHasChannels_ = false;
    detachCurrentOutputLocked();
    MStreamSocketInfo* info = output ? YCastPtr<MStreamSocketInfo>(output) : nullptr;
    YSmartPtr<YSocket> socket = info ? info->socket() : nullptr;
    if (MMultichannelDest* channels = socket ? YCastPtr<MMultichannelDest>(socket.get()) : nullptr) {
        multiplexer_ = channels;
        socketHasChannels_ = true;
    }
    if (MNetworkRateInfo* rate = socket ? YCastPtr<MNetworkRateInfo>(socket.get()) : nullptr) rateInfo_ = rate;
    // This comes after the socket's own rate, so a relay's figures take its place when both exist.
    if (useProxyRateInfo) {
        proxyRateInfo_ = YMake<HVPProxyRateInfo>();
        rateInfo_ = proxyRateInfo_;
    }
    // A socket with channels needs no buffer: its channel 0 takes messages even before
    // switchToTransport().
    if (multiplexer_)
        currentOutput_ = multiplexer_->destStreamForChannel(0);
    else if (rawOutput_)
        currentOutput_ = YMake<YDestStreamingBuffer>(rawOutput_.get(), kBufferSize);
}

void HVPTransportDest::switchToTransport()
{
    // This reference keeps the writer alive for start(), which runs after the lock is released.
    YSmartPtr<HVPMultichannelWriter> writer;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        transportMode_ = true;
        // A writer from an earlier call is already in multiplexer_, so a second switch ends here
        // too and makes no other.
        if (multiplexer_ || !rawOutput_) return;
        YLog(kHVPTransportDestTag, this, kYLogLevelDebug, "socket does not support direct multichannel, let's create ours");
        // The flush in here puts buffered message-mode bytes on the output ahead of the writer's
        // first packet.
        detachCurrentOutputLocked();
        ownWriter_ = YMake<HVPMultichannelWriter>(rawOutput_.get());
        currentOutput_ = ownWriter_->outputStreamForChannel(0);
        multiplexer_ = ownWriter_;
        writer = ownWriter_;
    }
    writer->start();
}

void HVPTransportDest::setVarintFraming()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    varintFraming_ = true;
}

bool HVPTransportDest::socketHasChannels()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return socketHasChannels_;
}

YSmartPtr<MMultichannelDest> HVPTransportDest::multichannelDest()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return multiplexer_;
}

YSmartPtr<MNetworkRateInfo> HVPTransportDest::networkRateInfo()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // A relay's or the socket's figures win over the writer's.
    if (rateInfo_) return rateInfo_;
    if (ownWriter_) return YSmartPtr<MNetworkRateInfo>(static_cast<MNetworkRateInfo*>(ownWriter_.get()));
    return nullptr;
}

YSmartPtr<HVPMultichannelWriter> HVPTransportDest::ownWriter()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return ownWriter_;
}

void HVPTransportDest::writeMessage(uint32_t type, const HVPCoreRecord* record)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!currentOutput_) return;
    YWriteByteBuffer frame;
    // The frame is built whole in memory first, so a refused message leaves no partial bytes on
    // the stream.
    const YResult result = HVPFrameWrite(&frame, varintFraming_, type, record);
    if (result < 0) {
        YLog(kHVPTransportDestTag, this, kYLogLevelDebug, "message of type %u not written (%d)", type, int(result));
        return;
    }
    currentOutput_->write(frame.bytes(), frame.length());
}

void HVPTransportDest::sendAck(int64_t now, uint64_t bytesReceived, int64_t lastDataTime)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!ownWriter_) return;
    // Type 2, channel 0, then the length as a signed varint, which doubles a positive value: 24
    // stands for the 12 payload bytes, three 32-bit fields at offsets 3, 7 and 11.
    uint8_t packet[3 + HVPMultichannelWriter::kAckPayloadLength] = {kHVPTransportDestAckType, 0, 24};
    HVPStoreLittleEndian(static_cast<uint32_t>(bytesReceived), packet + 3);
    HVPStoreLittleEndian(static_cast<uint32_t>(lastDataTime % 1000000), packet + 7);
    HVPStoreLittleEndian(static_cast<uint32_t>(now % 1000000), packet + 11);
    ownWriter_->enqueueControlPacket(packet, sizeof packet);
}

void HVPTransportDest::sendAckRequest(int64_t interval)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!ownWriter_) return;
    // The payload is encoded apart because its length has to go in front of it.
    YWriteByteBuffer payload;
    if (payload.writeVarInt(interval) < 0) return;
    YWriteByteBuffer packet;
    if (packet.writeBytes(&kHVPTransportDestAckRequestType, 1) < 0 || packet.writeVarInt(0) < 0 ||
        packet.writeVarInt(int64_t(payload.length())) < 0 || packet.writeBytes(payload.bytes(), payload.length()) < 0)
        return;
    ownWriter_->enqueueControlPacket(packet.bytes(), packet.length());
}

void HVPTransportDest::handleAck(const void* payload, uint64_t length)
{
    // ownWriter() takes and drops the lock, so the writer handles the ack without mutex_ held.
    YSmartPtr<HVPMultichannelWriter> writer = ownWriter();
    if (writer) writer->handleAck(payload, length);
}

void HVPTransportDest::setProxyRateInfo(int64_t roundTripMicroseconds, int64_t bytesPerSecond, int64_t bufferedBytes)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // Unless the last replaceOutputStream() asked for proxy rate information, there is nowhere to
    // keep the figures and they are dropped.
    if (proxyRateInfo_)
        proxyRateInfo_->setValues(roundTripMicroseconds, bytesPerSecond, bufferedBytes,
                                  static_cast<int64_t>(YMonotonicMicroseconds()));
}

void HVPTransportDest::cancel()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (rawOutput_) rawOutput_->cancel();
    if (ownWriter_) ownWriter_->cancel();
}
