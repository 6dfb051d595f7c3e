/*
 * Runs the thread that moves datagrams from one socket to their targets. The thread loops in run:
 * it waits without the lock, then drain reads and parses until the socket gives no more, dispatch
 * picks a target for each record, and endBatch tells the targets that were handed data or shifts.
 * The target lists and all callbacks are under mutex_, so targets are called with it held.
 * Stopping cancels the thread, closes the socket to end its wait, and joins.
 */
#include "ZoduDideruz/YUDP/YUDPReceiver.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YThread.h"
#include "ZoduDideruz/Sockets/YSocket.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"
#include "ZoduDideruz/YUDP/MYUDPPacketTarget.h"
#include "ZoduDideruz/YUDP/YUDPPacket.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

constexpr const char* kYUDPReceiverTag = "YUDPReceiver";
// Seconds for one wait; when it runs out with nothing to read, the loop just waits again.
constexpr double kYUDPReceiverWait = 60.0;

} // namespace

const YClassName YUDPReceiver::kClassName = "YUDPReceiver";

YUDPReceiver::YUDPReceiver(YSocket* datagramSocket)
    : socket_(datagramSocket), from_(YSocketEndpoint::endpointWithIPv4(0, 0)), packet_(std::make_unique<YUDPPacket>())
{
}

// Writes the target lists without mutex_, which is fine only because no thread has been started
// yet and no one else can hold the object.
YUDPReceiver::YUDPReceiver(YSocket* datagramSocket, MYUDPPacketTarget* target, const YSocketEndpoint* peer)
    : YUDPReceiver(datagramSocket)
{
    if (!peer) listening_ = target;
    else registrations_.push_back({target, YCast<YSocketEndpoint>(peer->copy().get())});
}

YUDPReceiver::~YUDPReceiver()
{
    stopThread();
}

void* YUDPReceiver::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// After a failed start thread_ is null again, so a later call can retry. Once started it stays
// set, so further calls return 0 even if run has ended.
YResult YUDPReceiver::start()
{
    std::lock_guard<YMutexInline> lock(threadMutex_);
    if (thread_) return kYResultOK;
    thread_ = YThread::threadWithTarget(YMakeSelector(this, &YUDPReceiver::run).get(), "YUDPReceiver");
    if (!thread_ || thread_->start() < 0) {
        thread_ = nullptr;
        return kYResultFail;
    }
    return kYResultOK;
}

// The pointer is copied out so that threadMutex_ is not held during the join. When the last
// reference is dropped on the receiver thread itself, the join is skipped, since a thread cannot
// wait for its own end.
void YUDPReceiver::stopThread()
{
    YSmartPtr<YThread> thread;
    {
        std::lock_guard<YMutexInline> lock(threadMutex_);
        thread = thread_;
    }
    // Cancelled first, so that the wait the close ends is not taken for a failure.
    if (thread) thread->cancel();
    if (socket_) socket_->close();
    if (thread && YThread::currentThread().get() != thread.get()) thread->join();
}

void YUDPReceiver::addTarget(MYUDPPacketTarget* target, const YSocketEndpoint* peer)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    registrations_.push_back({target, peer ? YCast<YSocketEndpoint>(peer->copy().get()) : nullptr});
}

// From another thread this waits until run lets go of mutex_, so no callback to the target is
// under way when it returns. From within a callback the same thread takes mutex_ again, so the
// mutex must be re-entrant. Only the first registration of the target is removed.
void YUDPReceiver::removeTarget(MYUDPPacketTarget* target)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // A target may go while it is handed a packet, before its batch ends.
    std::erase(batched_, target);
    for (auto at = registrations_.begin(); at != registrations_.end(); ++at) {
        if (at->target == target) {
            registrations_.erase(at);
            return;
        }
    }
}

void YUDPReceiver::setListeningTarget(MYUDPPacketTarget* target)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (listening_ && listening_ != target) std::erase(batched_, listening_);
    listening_ = target;
}

void YUDPReceiver::run()
{
    YSmartPtr<YThread> thread = YThread::currentThread();
    std::unique_lock<YMutexInline> lock(mutex_);
    YResult failure = kYResultOK;
    while (!thread->isCancelled()) {
        lock.unlock();
        const YResult waited = socket_->pollReadWithTimeout(kYUDPReceiverWait);
        lock.lock();
        // Checked before the wait's result, as closing the socket on purpose may also end the wait
        // with an error.
        if (thread->isCancelled()) break;
        if (waited < 0 && waited != kYResultSocketEmpty) {
            YLog(kYUDPReceiverTag, this, kYLogLevelDebug, "YUDPReceiver error %d", int(waited));
            failure = waited;
            break;
        }
        const YResult last = drain();
        // An empty socket is the normal end of a drain; any other result ends the thread.
        if (last != kYResultSocketEmpty && !thread->isCancelled()) {
            YLog(kYUDPReceiverTag, this, kYLogLevelDebug, "YUDPReceiver error %d", int(last));
            failure = last;
            break;
        }
    }
    if (failure == kYResultOK) return;
    // A target told of the failure may remove itself: work on a copy.
    const std::vector<Registration> registered = registrations_;
    for (const Registration& registration : registered)
        registration.target->receiverFailed(failure);
}

YResult YUDPReceiver::drain()
{
    YUDPPacket* packet = packet_.get();
    for (size_t datagrams = 1;; ++datagrams) {
        uint64_t count = 0;
        const YResult result = socket_->read(buffer_, sizeof buffer_, &count, &from_);
        if (result != kYResultOK) {
            endBatch();
            return result;
        }
        if (YUDPPacket::parse(packet, buffer_, count, kYUDPPayloadCapacity) != kYResultOK) {
            YLog(kYUDPReceiverTag, this, kYLogLevelDebug, "depacketize failed, ignoring packet");
            continue;
        }
        dispatch(packet, from_);
        // Under steady traffic the socket might never be found empty, and targets would wait
        // without end to hear of a batch.
        if (datagrams % kBatch == 0) endBatch();
    }
}

void YUDPReceiver::endBatch()
{
    // One at a time off the list: a target told may remove itself or another, which takes that
    // one off too.
    while (!batched_.empty()) {
        MYUDPPacketTarget* target = batched_.back();
        batched_.pop_back();
        target->receivedBatch();
    }
}

void YUDPReceiver::noteBatched(MYUDPPacketTarget* target)
{
    if (std::find(batched_.begin(), batched_.end(), target) == batched_.end()) batched_.push_back(target);
}

// The first registration with an equal endpoint wins over the listening target. The search is over
// before the target is called, so a callback may change registrations_.
void YUDPReceiver::dispatch(YUDPPacket* packet, const YSocketEndpoint* from)
{
    MYUDPPacketTarget* target = listening_;
    for (const Registration& registration : registrations_) {
        if (registration.peer && registration.peer->isEqual(from)) {
            target = registration.target;
            break;
        }
    }
    if (!target) {
        YLog(kYUDPReceiverTag, this, kYLogLevelDebug, "no target for packet of type %d, ignoring", int(packet->type));
        return;
    }
    switch (packet->type) {
    case kYUDPPacketConnectRequest:
    case kYUDPPacketConnectAccept:
    case kYUDPPacketConnectReject: {
        // The endpoint read into is refilled by the next read: the target gets its own.
        YSmartPtr<YSocketEndpoint> sender = YCast<YSocketEndpoint>(from->copy().get());
        if (packet->type == kYUDPPacketConnectRequest) target->receivedConnectRequest(*packet, sender);
        else if (packet->type == kYUDPPacketConnectAccept) target->receivedConnectAccept(*packet, sender);
        else target->receivedConnectReject(*packet, sender);
        return;
    }
    case kYUDPPacketAck:
        target->receivedAck(*packet);
        return;
    case kYUDPPacketDisconnect:
        target->receivedDisconnect(*packet);
        return;
    case kYUDPPacketShiftSeq:
        // Noted before the call: a target that removes itself during it is then taken off
        // batched_, whereas noting it afterwards would leave a pointer to a target that is gone.
        noteBatched(target);
        target->receivedShift(*packet);
        return;
    default:
        break;
    }
    if (packet->type == kYUDPPacketData || YUDPPacket::isMessage(packet->type)) {
        noteBatched(target);
        // The record is reused by the next read, so a target must take what it needs before it
        // returns.
        target->receivedData(packet);
        return;
    }
    YLog(kYUDPReceiverTag, this, kYLogLevelDebug, "unknown packet of type %d, ignoring", int(packet->type));
}
