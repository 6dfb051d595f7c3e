/*
 * Carries one channel's traffic in both directions. openChannel registers the module with the
 * source; incoming bytes then pass through transportData to receiveData, which collects them in
 * receiveBuffer_ and gives each whole message to handleMessage. Outgoing messages go through
 * sendMessage to channelStream_, which takeChannelStreamLocked must have set before. mutex_ guards
 * the buffer and the channel's state, and it stays held while handleMessage and the error report
 * run.
 */
#include "Engine/HVP/Client/HVPClientModule.h"

#include "Engine/HVP/Protocol/HVP.h"

#include "ZoduDideruz/Sockets/MMultichannelDest.h"

#include "RizuDuvadudova/Common/YReadByteBuffer.h"
#include "RizuDuvadudova/Common/YWriteByteBuffer.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>
#include <mutex>
#include <string>

namespace {
constexpr const char* kHVPClientModuleTag = "HVPClientModule";
}

const YClassName HVPClientModule::kClassName = "HVPClientModule";

void* HVPClientModule::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // An interface part can lie at another address than the object, and a void* cannot be
    // corrected later, so the conversion happens before the return.
    if (name == MHVPTransportCallback::kClassName)
        return static_cast<MHVPTransportCallback*>(const_cast<HVPClientModule*>(this));
    if (name == MHVPChannelCallback::kClassName) return static_cast<MHVPChannelCallback*>(const_cast<HVPClientModule*>(this));
    return YObject::cast(name);
}

int64_t HVPClientModule::channelNumber()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return channel_;
}

YResult HVPClientModule::openChannel(HVPTransportSrc* source, HVPTransportDest* destination, const YData* parameters,
                                     int64_t* channel)
{
    // Held until channel_ is set, so data arriving right after the registration waits in
    // receiveData until then.
    std::lock_guard<YMutexInline> lock(mutex_);
    transportSource_ = source;
    transportDestination_ = destination;
    const uint64_t number = source->allocateChannel();
    // Registered before the open goes out: the agent's answer may come before this call returns.
    source->addChannelHandler(number, this, parameters);
    if (destination) {
        HVPC_ChannelOpen open;
        open.channel = static_cast<int64_t>(number);
        if (parameters) {
            const uint8_t* bytes = static_cast<const uint8_t*>(parameters->bytes());
            open.parameters.assign(bytes, bytes + parameters->length());
        }
        destination->writeMessage(kHVPCChannelOpen, &open);
    }
    if (channel) *channel = static_cast<int64_t>(number);
    channel_ = static_cast<int64_t>(number);
    return kYResultOK;
}

YResult HVPClientModule::closeChannel(int64_t channel)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (transportDestination_) {
        HVPC_ChannelClose close;
        close.value = channel;
        transportDestination_->writeMessage(kHVPCChannelClose, &close);
    }
    // A negative number, such as the -1 channel_ starts with, would become a huge unsigned one.
    // channel_ is left alone, so channelNumber keeps its answer after the close.
    if (transportSource_ && channel >= 0) transportSource_->removeChannelHandler(static_cast<uint64_t>(channel));
    return kYResultOK;
}

YResult HVPClientModule::sendMessage(const uint8_t* bytes, uint64_t length)
{
    if (!channelStream_) return kYResultNotReady;
    YWriteByteBuffer header;
    header.writeVarInt(static_cast<int64_t>(length));
    // Length and body are two writes, and the caller's mutex keeps another message from falling
    // between them. A failed length write skips the body; an empty message is its length alone.
    YResult result = channelStream_->write(header.bytes(), header.length());
    if (result >= 0 && length) result = channelStream_->write(bytes, length);
    return result;
}

YResult HVPClientModule::sendCodedMessage(MDataCoding* message)
{
    if (!sendEncoder_) sendEncoder_ = YMake<YBinaryEncoder>();
    YMutableData* buffer = sendEncoder_->data();
    // The encoder and its buffer are reused, so the previous message has to be emptied out first.
    buffer->setLength(0);
    const YResult result = message->encodeWithEncoder(sendEncoder_.get());
    if (result < 0) return result;
    return sendMessage(static_cast<const uint8_t*>(buffer->bytes()), buffer->length());
}

bool HVPClientModule::takeChannelStreamLocked(HVPTransportDest* destination, uint64_t channel)
{
    YSmartPtr<MMultichannelDest> multiplexer = destination ? destination->multichannelDest() : nullptr;
    // Without a multiplexer this also drops a stream taken earlier, and sendMessage then answers
    // kYResultNotReady.
    channelStream_ = multiplexer ? multiplexer->destStreamForChannel(static_cast<uint8_t>(channel)) : nullptr;
    return channelStream_ != nullptr;
}

void HVPClientModule::transportData(uint64_t channel, const uint8_t* bytes, uint64_t length)
{
    receiveData(channel, bytes, length);
}

void HVPClientModule::reportLocked(YResult code, const char* text)
{
    YLog(kHVPClientModuleTag, this, kYLogLevelDebug, "%s (%d)", text, static_cast<int>(code));
    // Synchronous handlers run here with mutex_ still held: one that calls channelNumber or
    // closeChannel would lock it a second time.
    errorCallback.call(this, code, YStr(text).get());
}

int64_t HVPClientModule::messageLimit() const
{
    return kMessageLimit;
}

void HVPClientModule::receiveData(uint64_t, const uint8_t* bytes, uint64_t length)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (framingLost_) return;
    receiveBuffer_.insert(receiveBuffer_.end(), bytes, bytes + length);
    YReadByteBuffer reader(receiveBuffer_.data(), receiveBuffer_.size());
    for (;;) {
        const uint64_t start = reader.position;
        int64_t messageLength = 0;
        YResult result = reader.readVarInt(&messageLength);
        if (result == kYResultInsufficientData) break;
        const int64_t limit = std::min(messageLimit(), kMessageLimit);
        // Has to precede the unsigned comparison below, where -1 would pass for a huge message
        // still on its way.
        if (result == kYResultOK && messageLength < 0) result = kYResultOverflow;
        if (result == kYResultOK && messageLength > limit) {
            framingLost_ = true;
            receiveBuffer_.clear();
            receiveBuffer_.shrink_to_fit();
            const std::string text = "a channel message of " + std::to_string(messageLength) + " bytes is above the " +
                                     std::to_string(limit) + " this channel takes";
            reportLocked(kYResultOverflow, text.c_str());
            return;
        }
        if (result < 0) {
            framingLost_ = true;
            receiveBuffer_.clear();
            reportLocked(result, "decoding message fail");
            return;
        }
        // With 50 bytes received of a 200-byte message and its 2-byte length, 48 remain: room for
        // 202 is reserved and the position returns to the length, which the next call reads again.
        // The reserve may move the buffer, so the loop must end here.
        if (reader.remaining() < static_cast<uint64_t>(messageLength)) {
            // Room for exactly the rest of this message: a long one is never held twice over.
            receiveBuffer_.reserve(size_t(reader.position) + size_t(messageLength));
            reader.position = start;
            break;
        }
        // Points into receiveBuffer_, so a subclass must copy whatever it keeps beyond
        // handleMessage.
        const uint8_t* message = receiveBuffer_.data() + reader.position;
        reader.position += static_cast<uint64_t>(messageLength);
        // Handled or refused, the message leaves the buffer: a refused one is reported once.
        result = handleMessage(messageLength ? message : nullptr, static_cast<uint64_t>(messageLength));
        if (result < 0) reportLocked(result, "decoding message fail");
    }
    // One erase covers all messages handled in this call; only an unfinished one stays. After a
    // lone 3 MiB message nothing stays, and the room is given back below.
    receiveBuffer_.erase(receiveBuffer_.begin(), receiveBuffer_.begin() + static_cast<std::ptrdiff_t>(reader.position));
    // The room a long message took goes with it.
    if (receiveBuffer_.capacity() > kKeptBufferCapacity && receiveBuffer_.size() < receiveBuffer_.capacity() / 4)
        receiveBuffer_.shrink_to_fit();
}
