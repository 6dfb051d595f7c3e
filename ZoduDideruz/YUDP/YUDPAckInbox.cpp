#include "ZoduDideruz/YUDP/YUDPAckInbox.h"

#include <mutex>

void YUDPAckInbox::post(const YUDPPacket& ack)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (waiting_.size() >= kCapacity) {
        pool_.giveBack(waiting_.front());
        waiting_.erase(waiting_.begin());
    }
    YUDPPacket* copy = pool_.take();
    copy->copyFrom(ack);
    waiting_.push_back(copy);
}

void YUDPAckInbox::take(std::vector<YUDPPacket*>* taken)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    taken->swap(waiting_);
}

void YUDPAckInbox::giveBack(std::vector<YUDPPacket*>* taken)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    for (YUDPPacket* ack : *taken)
        pool_.giveBack(ack);
    taken->clear();
}

size_t YUDPAckInbox::waiting()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return waiting_.size();
}
