/*
 * Builds the reads of a message from the source's exact reads. Each read ends in readExactly, so a
 * missing source or an ended stream comes back as a code, which is passed on at once. readCapped
 * reads into the source's own buffer and leaves the excess to skipBytes.
 */
#include "Engine/RFB/Client/RFBClientStreams.h"

#include "Engine/RFB/Stream/RFBByteOrder.h"
#include "RizuDuvadudova/YLog.h"

namespace {

constexpr const char* kRFBClientStreamsTag = "RFBClient";

} // namespace

RFBClientStreams::RFBClientStreams(const void* logContext) : logContext_(logContext) {}

RFBClientStreams::~RFBClientStreams() = default;

void RFBClientStreams::attach(YInputStream* input, YOutputStream* output)
{
    // The old source is released here, and with it whatever it had buffered.
    source_ = YMake<RFBNetworkSource>(input);
    if (output) dest_ = YMake<RFBNetworkDest>(output);
}

YResult RFBClientStreams::readBytes(void* destination, uint64_t length)
{
    if (!source_) return kYResultFail;
    return source_->readExactly(destination, length);
}

YResult RFBClientStreams::readU8(uint8_t* value)
{
    return readBytes(value, 1);
}

YResult RFBClientStreams::readU16(uint16_t* value)
{
    uint8_t bytes[2];
    YResult result = readBytes(bytes, 2);
    // Decoded only after a full read, so a failure leaves the caller's value as it was.
    if (result == 0) *value = RFBReadBE16(bytes);
    return result;
}

YResult RFBClientStreams::readU32(uint32_t* value)
{
    uint8_t bytes[4];
    YResult result = readBytes(bytes, 4);
    if (result == 0) *value = RFBReadBE32(bytes);
    return result;
}

YResult RFBClientStreams::skipBytes(uint64_t length)
{
    uint8_t chunk[4096];
    // Dropping 9984 bytes takes reads of 4096, 4096 and 1792.
    while (length > 0) {
        uint64_t n = length < sizeof chunk ? length : sizeof chunk;
        if (YResult result = readBytes(chunk, n); result < 0) return result;
        length -= n;
    }
    return kYResultOK;
}

YResult RFBClientStreams::readCapped(uint64_t length, uint64_t cap, uint64_t* kept)
{
    if (!source_) return kYResultFail;
    uint64_t keep = length < cap ? length : cap;
    // One byte more for the terminator: a text cut to 16 needs room for 17.
    if (YResult result = source_->ensureBufferCapacity(keep + 1); result < 0) return result;
    if (YResult result = source_->readExactly(source_->buffer(), keep); result < 0) return result;
    source_->buffer()[keep] = 0;
    *kept = keep;
    if (length > keep) {
        YLog(kRFBClientStreamsTag, logContext_, kYLogLevelInfo, "text of %llu bytes cut to %llu.",
             static_cast<unsigned long long>(length), static_cast<unsigned long long>(keep));
        return skipBytes(length - keep);
    }
    return kYResultOK;
}

void RFBClientStreams::cancel()
{
    if (RFBNetworkSource* source = source_.get()) source->cancel();
    if (RFBNetworkDest* dest = dest_.get()) dest->cancel();
}
