#pragma once
// The YUDP sender's channel streams, in the order they were made, and the bytes taken from
// them into data packets: streams of priority 9 or more are served first, each group in turn
// from where it stopped. Not locked: the sender's mutex guards it.

#include "RizuDuvadudova/YSmartPtr.h"
#include "ZoduDideruz/YUDP/YUDPDestStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class YUDPWakeup;

class YUDPSenderStreams {
public:
    static constexpr int32_t kHighPriority = 9;

    // The stream of the channel, made on first request with the sender's and the writers'
    // wake-ups and the limit.
    YSmartPtr<YUDPDestStream> streamForChannel(uint64_t channel, YUDPWakeup* sender, YUDPWakeup* writers,
                                               uint64_t limit);
    // Up to `capacity` bytes from the next stream in turn that has any (of high priority only
    // when asked), with its channel; 0 when none has bytes.
    uint64_t take(bool highOnly, void* destination, uint64_t capacity, uint64_t* channel);
    // Payload bytes taken so far.
    uint64_t bytesTaken() const { return bytesTaken_; }
    // Bytes written and not yet taken.
    uint64_t bufferedBytes() const;
    // The streams' writers are told the sender is gone.
    void detachAll();

private:
    std::vector<YSmartPtr<YUDPDestStream>> streams_;
    size_t cursors_[2] = {0, 0};
    uint64_t bytesTaken_ = 0;
};
