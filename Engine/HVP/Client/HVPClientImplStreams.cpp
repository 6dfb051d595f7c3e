#include "Engine/HVP/Client/HVPClientImplStreams.h"

#include "Engine/HVP/Client/HVPClientImplReport.h"
#include "Engine/HVP/Protocol/HVPFrame.h"

#include "RizuDuvadudova/Common/YReadByteBuffer.h"
#include "RizuDuvadudova/Common/YWriteByteBuffer.h"
#include "RizuDuvadudova/YLog.h"
#include "ZoduDideruz/CryptStream/YCryptInputStream.h"
#include "ZoduDideruz/CryptStream/YCryptOutputStream.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"
#include "ZoduDideruz/YUDP/YSocketYUDP.h"

#include <cstring>

void HVPClientImplStreams::Ends::cancel() const
{
    if (source) source->cancel();
    if (destination) destination->cancel();
    if (input) input->cancel();
    if (output) output->cancel();
}

HVPClientImplStreams::HVPClientImplStreams(YMutexInline& mutex, const void* owner)
    : mutex_(mutex), owner_(owner)
{
}

void HVPClientImplStreams::setStreams(YInputStream* input, YOutputStream* output, YData* key)
{
    input_ = input;
    output_ = output;
    if (key) key_ = key;
}

void HVPClientImplStreams::useSocket(YSocket* socket)
{
    input_ = YSocketInputStream::streamWithSocket(socket);
    output_ = YSocketOutputStream::streamWithSocket(socket);
}

bool HVPClientImplStreams::markCancelled(Ends* ends)
{
    if (cancelled_) return false;
    cancelled_ = true;
    ends->source = source_;
    ends->destination = destination_;
    ends->input = input_;
    ends->output = output_;
    return true;
}

void HVPClientImplStreams::stopReader()
{
    if (!source_) return;
    source_->cancel();
    source_->waitForReader();
}

YSmartPtr<HVPTransportSrc> HVPClientImplStreams::openTransport()
{
    destination_ = YMake<HVPTransportDest>();
    destination_->replaceOutputStream(output_.get(), false);
    source_ = YMake<HVPTransportSrc>(destination_.get());
    source_->replaceTransportStreams(input_.get());
    return source_;
}

void HVPClientImplStreams::switchToTransport()
{
    source_->setTransportMode();
    destination_->switchToTransport();
}

void HVPClientImplStreams::enterVarintFraming(const HVPVersion& version)
{
    if (version.major < 1 || (version.major == 1 && version.minor < 3)) return;
    YLog(kHVPClientImplTag, owner_, kYLogLevelDebug, "Switching to HVP1.3 mode");
    varintFraming_ = true;
    if (source_) source_->setVarintFraming();
    if (destination_) destination_->setVarintFraming();
}

YResult HVPClientImplStreams::readExactly(void* bytes, uint64_t length)
{
    YSmartPtr<YInputStream> input = input_;
    if (!input) return kYResultCancelled;
    uint8_t* out = static_cast<uint8_t*>(bytes);
    uint64_t done = 0;
    YResult result = kYResultOK;
    mutex_.unlock();
    while (done < length) {
        uint64_t count = 0;
        result = input->readFully(out + done, length - done, &count);
        if (result == kYResultOK) break;
        if (result != kYResultTimeout) break;
        done += count;
    }
    mutex_.lock();
    if (cancelled_) return kYResultCancelled;
    return result;
}

YResult HVPClientImplStreams::readMessage(uint32_t* type)
{
    if (varintFraming_) return readMessageVarint(type);
    uint8_t header[4];
    YResult result = readExactly(header, sizeof header);
    if (result < 0) return HVPClientImplReport(__LINE__, result);
    const uint32_t length = uint32_t(header[2]) | uint32_t(header[3]) << 8;
    if (receiveBuffer_->setLength(length) < 0) return HVPClientImplReport(__LINE__, kYResultFail);
    result = readExactly(receiveBuffer_->mutableBytes(), length);
    if (result < 0) return HVPClientImplReport(__LINE__, result);
    *type = uint32_t(header[0]) | uint32_t(header[1]) << 8;
    return kYResultOK;
}

YResult HVPClientImplStreams::readMessageVarint(uint32_t* type)
{
    uint8_t lengthBytes[kHVPFrameLengthVarIntLimit];
    int64_t length = 0;
    uint64_t used = 0;
    for (;;) {
        if (used == kHVPFrameLengthVarIntLimit) {
            YLog(kHVPClientImplTag, owner_, kYLogLevelDebug, "bad varint");
            return kYResultFail;
        }
        const YResult result = readExactly(lengthBytes + used, 1);
        if (result < 0) return result;
        ++used;
        uint64_t taken = 0;
        const YResult known = HVPFrameReadLength(lengthBytes, used, &length, &taken);
        if (known == kYResultOK) break;
        if (known != kYResultIncomplete) return HVPClientImplReport(__LINE__, known);
    }
    if (receiveBuffer_->setLength(uint64_t(length)) < 0) return HVPClientImplReport(__LINE__, kYResultFail);
    YResult result = readExactly(receiveBuffer_->mutableBytes(), uint64_t(length));
    if (result < 0) return result;
    YReadByteBuffer reader(receiveBuffer_->bytes(), receiveBuffer_->length());
    uint32_t value = 0;
    result = reader.readVarUInt32(&value);
    if (result < 0) return HVPClientImplReport(__LINE__, result);
    uint8_t* bytes = static_cast<uint8_t*>(receiveBuffer_->mutableBytes());
    std::memmove(bytes, bytes + reader.position, reader.remaining());
    receiveBuffer_->setLength(reader.remaining());
    *type = value;
    return kYResultOK;
}

YResult HVPClientImplStreams::writeMessage(uint32_t type, const HVPCoreRecord* record)
{
    if (destination_) {
        destination_->writeMessage(type, record);
        if (source_) source_->awaitReply();
        return kYResultOK;
    }
    YWriteByteBuffer frame;
    YResult result = HVPFrameWrite(&frame, varintFraming_, type, record);
    if (result < 0) return HVPClientImplReport(__LINE__, result);
    YSmartPtr<YOutputStream> output = output_;
    if (!output) return HVPClientImplReport(__LINE__, kYResultCancelled);
    mutex_.unlock();
    result = output->write(frame.bytes(), frame.length());
    mutex_.lock();
    return result < 0 ? HVPClientImplReport(__LINE__, result) : kYResultOK;
}

YResult HVPClientImplStreams::exchange(uint32_t type, const HVPCoreRecord* record, uint32_t* replyType)
{
    YResult result = writeMessage(type, record);
    if (result < 0) return result;
    if (cancelled_) return kYResultCancelled;
    result = readMessage(replyType);
    if (result < 0) return HVPClientImplReport(__LINE__, result);
    return cancelled_ ? kYResultCancelled : kYResultOK;
}

YResult HVPClientImplStreams::connect(YSocket* socket, const YSocketEndpoint* endpoint)
{
    mutex_.unlock();
    const YResult result = socket->connectWithTimeout(endpoint, kConnectTimeout);
    // An agent gone without a word (a pulled cable, a suspended laptop) ends the connection.
    if (result >= 0) socket->watchForDeadPeer(kYSocketDeadPeerSeconds);
    mutex_.lock();
    // However the connect ended, a cancel during it is what the caller hears of.
    return cancelled_ ? kYResultCancelled : result;
}

void HVPClientImplStreams::wrapStreams()
{
    YSmartPtr<YCryptInputStream> input = YMake<YCryptInputStream>(input_.get());
    YSmartPtr<YCryptOutputStream> output = YMake<YCryptOutputStream>(output_.get());
    input->setKey(key_.get());
    output->setKey(key_.get());
    input_ = input;
    output_ = output;
}

void HVPClientImplStreams::startEncryption()
{
    encrypted_ = true;
    if (destination_->socketHasChannels()) {
        // A socket with channels of its own (the peer-to-peer one) enciphers its packets itself;
        // its streams stay as they are.
        YSmartPtr<MMultichannelDest> channels = destination_->multichannelDest();
        YSocketYUDP* socket = channels ? YCastPtr<YSocketYUDP>(channels->object()) : nullptr;
        YLog(kHVPClientImplTag, owner_, kYLogLevelDebug, "socket carries its own channels, %s",
             socket ? "keying it" : "streams stay");
        if (socket) {
            socket->enableWriteEncryption(key_.get());
            socket->enableReadEncryption(key_.get());
        }
        return;
    }
    wrapStreams();
    destination_->replaceOutputStream(output_.get(), false);
    source_->replaceTransportStreams(input_.get());
}

void HVPClientImplStreams::encrypt(YSmartPtr<YInputStream>* input, YSmartPtr<YOutputStream>* output) const
{
    YSmartPtr<YCryptInputStream> cryptInput = YMake<YCryptInputStream>(input->get());
    YSmartPtr<YCryptOutputStream> cryptOutput = YMake<YCryptOutputStream>(output->get());
    cryptInput->setKey(key_.get());
    cryptOutput->setKey(key_.get());
    *input = cryptInput;
    *output = cryptOutput;
}
