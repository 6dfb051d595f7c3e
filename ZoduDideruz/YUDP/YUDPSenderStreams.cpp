/*
 * Keeps one stream per channel in creation order and drains them in turn, with separate cursors
 * for the high-priority pass and the pass over all streams.
 */
#include "ZoduDideruz/YUDP/YUDPSenderStreams.h"

YSmartPtr<YUDPDestStream> YUDPSenderStreams::streamForChannel(uint64_t channel, YUDPWakeup* sender,
                                                              YUDPWakeup* writers, uint64_t limit)
{
    // A channel already known keeps the wake-ups and limit it was made with; the ones passed now
    // are ignored.
    for (const YSmartPtr<YUDPDestStream>& stream : streams_)
        if (stream->channel() == channel) return stream;
    YSmartPtr<YUDPDestStream> stream = YMake<YUDPDestStream>(sender, writers, channel, limit);
    streams_.push_back(stream);
    return stream;
}

uint64_t YUDPSenderStreams::take(bool highOnly, void* destination, uint64_t capacity, uint64_t* channel)
{
    const size_t count = streams_.size();
    size_t& cursor = cursors_[highOnly ? 0 : 1];
    for (size_t tried = 0; tried < count; ++tried) {
        if (cursor >= count) cursor = 0;
        // The cursor moves on even past a skipped or empty stream. With three streams, if index 1
        // gives bytes, the next call of that pass starts at 2, then wraps to 0.
        YUDPDestStream* stream = streams_[cursor++];
        if (highOnly && stream->priority() < kHighPriority) continue;
        const uint64_t taken = stream->takeBytes(destination, capacity);
        if (taken == 0) continue;
        *channel = stream->channel();
        bytesTaken_ += taken;
        return taken;
    }
    return 0;
}

uint64_t YUDPSenderStreams::bufferedBytes() const
{
    uint64_t bytes = 0;
    for (const YSmartPtr<YUDPDestStream>& stream : streams_)
        if (stream) bytes += stream->bufferedBytes();
    return bytes;
}

void YUDPSenderStreams::detachAll()
{
    for (const YSmartPtr<YUDPDestStream>& stream : streams_)
        stream->detach();
}
