#pragma once
// The base of every HVP channel client: it opens and closes its channel through the client
// core's control messages, cuts the channel's byte stream (each message a varint length and that
// many bytes) into messages for the subclass, sends the subclass's messages on the channel's
// stream and reports failures through one event list.
//
// A message the subclass refuses is reported and dropped; the ones after it are still handled.
// A length that cannot be read, or one above what the channel's kind of message can need
// (messageLimit, at most kMessageLimit), leaves no way to find the next message: the channel then
// stops taking data, after one report. A message is gathered in one buffer of its own size, so
// that a long one is held once (and then in the form its subclass decodes it into).

#include "Engine/HVP/HVPTransportDest.h"
#include "Engine/HVP/HVPTransportSrc.h"
#include "Engine/HVP/MHVPChannelCallback.h"
#include "Engine/HVP/MHVPTransportCallback.h"

#include "ZoduDideruz/BinaryCoder/MDataCoding.h"
#include "ZoduDideruz/BinaryCoder/YBinaryEncoder.h"

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <vector>

class HVPClientModule : public YObject, public MHVPTransportCallback, public MHVPChannelCallback {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr int64_t kMessageLimit = 128 * 1024 * 1024;
    // The receive buffer keeps at most this much room between messages.
    static constexpr size_t kKeptBufferCapacity = 1024 * 1024;

    void* cast(YClassName name) const override;

    // Fired with (the module, code, text or null).
    YCallback<HVPClientModule*, int32_t, YString*> errorCallback;

    virtual int64_t channelNumber();
    // The longest message the channel takes; kMessageLimit unless the kind needs less.
    virtual int64_t messageLimit() const;
    // Appends the channel's bytes and hands every complete message to handleMessage.
    virtual void receiveData(uint64_t ignored, const uint8_t* bytes, uint64_t length);
    // One complete channel message; a negative result is reported as "decoding message fail".
    virtual YResult handleMessage(const uint8_t* bytes, uint64_t length) = 0;

    // Takes the source's next channel number, registers for its data and then announces the
    // channel with its parameters (when there is a destination). 0.
    YResult openChannel(HVPTransportSrc* source, HVPTransportDest* destination, const YData* parameters, int64_t* channel);
    // Announces the close (when there is a destination) and leaves the source. 0.
    YResult closeChannel(int64_t channel);
    // One message on the channel stream (the caller holds the mutex); -120 without a stream.
    YResult sendMessage(const uint8_t* bytes, uint64_t length);
    // Encodes the message into the module's send buffer and sends it as one message (the caller
    // holds the mutex): the encoder's failure, or sendMessage's result.
    YResult sendCodedMessage(MDataCoding* message);

    void transportData(uint64_t channel, const uint8_t* bytes, uint64_t length) override;

protected:
    void reportLocked(YResult code, const char* text);
    // Keeps the channel's output stream of the destination's multiplexer (the caller holds the
    // mutex); false when the destination has none.
    bool takeChannelStreamLocked(HVPTransportDest* destination, uint64_t channel);

    YMutexInline mutex_;
    std::vector<uint8_t> receiveBuffer_;
    YSmartPtr<HVPTransportSrc> transportSource_;
    YSmartPtr<HVPTransportDest> transportDestination_;
    YSmartPtr<YOutputStream> channelStream_;
    int64_t channel_ = -1;
    // The stream could not be cut any more: later data is dropped.
    bool framingLost_ = false;
    // Made at the first coded message and reused for every later one.
    YSmartPtr<YBinaryEncoder> sendEncoder_;
};
