#pragma once
// Acknowledgements from the peer on their way from the receiver's thread to the sender's: the
// receiver copies each one in and goes on, and the sender's thread takes them all, oldest first,
// at the start of its next round. So the receiver never waits for the sender's mutex, which a
// round holds while it sends. At most kCapacity wait; one more pushes out the oldest, as if it
// had been lost on the way (every later acknowledgement repeats the cumulative point and the
// ranges). Its own mutex, below every other in the lock order, guards it; the buffers are
// reused, so steady traffic allocates nothing.

#include "RizuDuvadudova/YMutexInline.h"
#include "ZoduDideruz/YUDP/YUDPBufferPool.h"
#include "ZoduDideruz/YUDP/YUDPPacket.h"

#include <cstddef>
#include <vector>

class YUDPAckInbox {
public:
    static constexpr size_t kCapacity = 64;

    // Keeps a copy of the acknowledgement.
    void post(const YUDPPacket& ack);
    // Moves every waiting acknowledgement, oldest first, into `taken` (which must be empty).
    void take(std::vector<YUDPPacket*>* taken);
    // Hands back what take gave, once handled; `taken` is left empty.
    void giveBack(std::vector<YUDPPacket*>* taken);
    size_t waiting();

private:
    YMutexInline mutex_;
    YUDPBufferPool<YUDPPacket> pool_;
    std::vector<YUDPPacket*> waiting_;
};
