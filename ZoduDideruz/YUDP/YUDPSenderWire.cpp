#include "ZoduDideruz/YUDP/YUDPSenderWire.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/Crypto/YAESCryptorCBC.h"
#include "ZoduDideruz/Sockets/YSocket.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"

namespace {

constexpr const char* kYUDPSenderWireTag = "YUDPSender";

} // namespace

YUDPSenderWire::YUDPSenderWire(YSocket* datagramSocket, const YSocketEndpoint* peer, uint64_t maximumPacketSize,
                               const void* logContext)
    : logContext_(logContext), socket_(datagramSocket),
      peer_(peer ? YCast<YSocketEndpoint>(peer->copy().get()) : nullptr), maximumPacketSize_(maximumPacketSize)
{
}

YUDPSenderWire::~YUDPSenderWire() = default;

YResult YUDPSenderWire::setEncryptionKey(const YData* key)
{
    key_ = nullptr;
    cryptor_ = nullptr;
    if (!key) return kYResultOK;
    if (key->length() < 16) return kYResultInvalidArguments;
    key_ = YData::dataWithBytes(key->bytes(), key->length());
    cryptor_ = YAESCryptorCBC::cryptorWithKey(key_->bytes(), 128, kYUDPInitialisationVector);
    return kYResultOK;
}

uint32_t YUDPSenderWire::dataSegmentSize() const
{
    const uint32_t plain = uint32_t(maximumPacketSize_) - kYUDPDataHeaderSize;
    return cryptor_ ? plain / 16 * 16 - 3 : plain;
}

uint32_t YUDPSenderWire::messageSegmentSize() const
{
    const uint32_t size = uint32_t(maximumPacketSize_);
    return cryptor_ ? (size - 10) / 16 * 16 : size - kYUDPMessageHeaderSize;
}

YResult YUDPSenderWire::transmit(const YUDPPacket& packet, bool encrypt)
{
    size_t length = 0;
    const YResult built = encrypt && cryptor_
                              ? YUDPPacket::serializeEncrypted(packet, wire_, sizeof wire_, &length, cryptor_)
                              : YUDPPacket::serialize(packet, wire_, sizeof wire_, &length);
    return write(packet, built, wire_, length);
}

YResult YUDPSenderWire::transmitAck(const YUDPPacket& ack) const
{
    uint8_t datagram[kYUDPMaximumDatagramSize];
    size_t length = 0;
    const YResult built = YUDPPacket::serialize(ack, datagram, sizeof datagram, &length);
    return write(ack, built, datagram, length);
}

YResult YUDPSenderWire::write(const YUDPPacket& packet, YResult built, const uint8_t* datagram, size_t length) const
{
    if (built != kYResultOK) {
        YLog(kYUDPSenderWireTag, logContext_, kYLogLevelDebug, "packetize %d error %d", int(packet.type), int(built));
        return built;
    }
    uint64_t count = 0;
    const YResult written = socket_->write(datagram, length, &count, peer_);
    if (written == kYResultOK) return kYResultOK;
    if (written == kYResultSocketInProgress || written == kYResultBufferFull) return kYResultSocketInProgress;
    YSmartPtr<YString> target = peer_ ? peer_->description() : nullptr;
    YLog(kYUDPSenderWireTag, logContext_, kYLogLevelDebug, "failed write UDP %d sz %d target %s", int(written),
         int(length), target ? target->UTF8String() : "");
    return written;
}
