/*
 * Runs the sending side of a connection on one thread that works in rounds under mutex_. A round
 * takes in posted acknowledgements, sends what the timers and the pacer call for, then fills the
 * window, first with queued packets and then with new ones cut from the streams. Other threads
 * queue messages, requests or acknowledgements and signal wakeup_ to end the thread's pause.
 * Acknowledgements take packets off the queue, reveal losses and set the round-trip estimate,
 * timers and congestion window that later rounds go by.
 */
#include "ZoduDideruz/YUDP/YUDPSender.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YThread.h"
#include "RizuDuvadudova/YTime.h"
#include "ZoduDideruz/YUDP/YUDPCC.h"
#include "ZoduDideruz/YUDP/YUDPDestStream.h"
#include "ZoduDideruz/YUDP/YUDPWakeup.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

constexpr const char* kYUDPSenderTag = "YUDPSender";
// Pauses between rounds, in seconds: the short one after a round that sent something, the long one
// after a round that sent nothing.
constexpr double kYUDPSenderBusyWait = 0.001;
constexpr double kYUDPSenderIdleWait = 0.1;

} // namespace

const YClassName YUDPSender::kClassName = "YUDPSender";

YUDPSender::YUDPSender(YSocket* datagramSocket, const YSocketEndpoint* peer, uint64_t maximumPacketSize,
                       uint64_t peerWindow)
    : wakeup_(YMake<YUDPWakeup>()), startTime_(now()), wire_(datagramSocket, peer, maximumPacketSize, this),
      peerWindow_(peerWindow), congestion_(YMake<YUDPCC>(int64_t(peerWindow), int64_t(maximumPacketSize)))
{
    // A test's clock does not move by itself: its jumps wake the thread to look at the timers.
    if (YMonotonicClockIsReplaced()) observingClock_ = YAddMonotonicClockObserver(&YUDPSender::clockAdvanced, this);
}

// The thread is stopped before the clock observer and the streams are let go, since its rounds
// still use the streams.
YUDPSender::~YUDPSender()
{
    stop();
    if (observingClock_) YRemoveMonotonicClockObserver(&YUDPSender::clockAdvanced, this);
    streams_.detachAll();
}

void* YUDPSender::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

double YUDPSender::now()
{
    return double(YMonotonicMicroseconds()) / 1e6;
}

// Runs on whichever thread moves the clock, so it takes no lock and leaves looking at the timers
// to run().
void YUDPSender::clockAdvanced(void* context)
{
    static_cast<YUDPSender*>(context)->wakeup_->signal();
}

YResult YUDPSender::start()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // A second call changes nothing. stop() leaves thread_ set, so this also holds after a stop: a
    // sender's thread is started once.
    if (thread_) return kYResultOK;
    // Tracked: the running thread keeps the sender alive.
    thread_ = YThread::threadWithTarget(YMakeSelector(this, &YUDPSender::run).get(), "YUDPSender", true);
    if (!thread_ || thread_->start() < 0) {
        thread_ = nullptr;
        return kYResultFail;
    }
    return kYResultOK;
}

// Ends the thread and waits for it. The pointer is copied under the mutex but joined without it,
// because run() has to take the mutex again after its pause before it can see the cancellation.
void YUDPSender::stop()
{
    YSmartPtr<YThread> thread;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        thread = thread_;
    }
    if (!thread) return;
    YLog(kYUDPSenderTag, this, kYLogLevelDebug, "stopping sender");
    // Cancelled before the signal, so that the loop finds the cancellation when the signal wakes
    // it.
    thread->cancel();
    wakeup_->signal();
    // On the sender's own thread a join would wait for itself, so there the loop ends after the
    // caller returns.
    if (YThread::currentThread().get() != thread.get()) thread->join();
    YLog(kYUDPSenderTag, this, kYLogLevelDebug, "stopped sender");
}

// Asks the thread to end as stop() does but does not wait for it, so a round may still be running
// on return.
void YUDPSender::cancel()
{
    YSmartPtr<YThread> thread;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        thread = thread_;
    }
    if (thread) thread->cancel();
    wakeup_->signal();
}

void YUDPSender::addFailureTarget(FailureTarget* target)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (target) failureTargets_.push_back(target);
}

void YUDPSender::queueConnectRequest(uint32_t window)
{
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        connectRequest_.queue(window, now());
    }
    wakeup_->signal();
}

// The signal matters here: step() sends no data while the request is pending, and the thread may
// be in its long pause.
void YUDPSender::connectAccepted()
{
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        connectRequest_.accepted();
    }
    wakeup_->signal();
}

// Tells only the congestion control. The peerWindow_ that sendingRound() also obeys changes with
// each accepted acknowledgement.
void YUDPSender::setPeerWindow(uint64_t window)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    congestion_->setPeerWindow(int64_t(window));
}

YResult YUDPSender::setEncryptionKey(const YData* key)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return wire_.setEncryptionKey(key);
}

YSmartPtr<YUDPDestStream> YUDPSender::destStreamForChannel(uint64_t channel, YUDPWakeup* writers, uint64_t limit)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return streams_.streamForChannel(channel, wakeup_, writers, limit);
}

// Cuts a message into segments and queues them all under one lock, so their sequence numbers
// follow each other; shiftCheck() relies on this when it walks from a first fragment to the last.
// An empty message is dropped.
void YUDPSender::writeMessage(uint16_t channel, const void* bytes, uint64_t length, double)
{
    if (length == 0 || !bytes) return;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        const uint64_t segment = wire_.messageSegmentSize();
        const double time = now();
        const auto* from = static_cast<const uint8_t*>(bytes);
        for (uint64_t offset = 0; offset < length; offset += segment) {
            const uint64_t size = std::min(segment, length - offset);
            YUDPSendBuffer* buffer = queue_.take();
            YUDPPacket& packet = buffer->packet;
            // With segments of 1000, a message of 2500 becomes first (1000), middle (1000) and
            // last (500). The whole case is tested first because a single segment also starts at
            // offset 0.
            if (size == length) packet.type = kYUDPPacketMessageWhole;
            else if (offset == 0) packet.type = kYUDPPacketMessageFirst;
            else if (offset + size == length) packet.type = kYUDPPacketMessageLast;
            else packet.type = kYUDPPacketMessageMiddle;
            // Numbered and appended in one step under the mutex, which keeps the queue free of
            // gaps; indexOf() finds packets by that.
            packet.sequenceNumber = nextSequence_++;
            packet.channel = channel;
            packet.payloadLength = uint32_t(size);
            std::memcpy(packet.payload, from + offset, size);
            buffer->enqueueTime = time;
            queue_.append(buffer);
        }
    }
    wakeup_->signal();
}

// Stamps and sends an acknowledgement from the caller's thread, unless the pacer decides against
// sending it now. A busy socket counts as success, as the acknowledgement is then held for a later
// round.
YResult YUDPSender::sendAck(YUDPPacket* ack, bool sendNow, bool fromRead)
{
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        const double time = now();
        // A window update from a reader brings no new data, so it repeats the arrival time of the
        // last data, or 0 when none has come.
        if (!fromRead) lastDataArrival_ = time;
        ack->setArrivalTime(lastDataArrival_ < 0 ? 0 : lastDataArrival_ - startTime_);
        if (!pacer_.shouldSendNow(*ack, sendNow, fromRead, time)) return kYResultOK;
        ack->setSendTime(time - startTime_);
        // Noted before the write because the mutex is released for it; if the socket turns out
        // busy, holdUnsent() gives the packet back to the pacer.
        pacer_.sent(*ack, time);
    }
    // Sent with the mutex released, so that a reader's window update, which the pacer mostly
    // holds, does not wait for the receiver's send. Two acknowledgements passing each other on
    // the way are nothing new to the peer, which drops one older than the newest it took.
    const YResult result = wire_.transmitAck(*ack);
    if (result != kYResultSocketInProgress) return result;
    std::lock_guard<YMutexInline> lock(mutex_);
    holdUnsent(*ack);
    return kYResultOK;
}

YResult YUDPSender::transmitAck(YUDPPacket* ack, double time)
{
    // Only the send time is renewed. The peer subtracts send time minus arrival time from its
    // sample, so the time spent held here does not count as round trip.
    ack->setSendTime(time - startTime_);
    const YResult result = wire_.transmitAck(*ack);
    if (result == kYResultOK) {
        pacer_.sent(*ack, time);
        return kYResultOK;
    }
    if (result == kYResultSocketInProgress) {
        holdUnsent(*ack);
        return kYResultOK;
    }
    return result;
}

void YUDPSender::holdUnsent(const YUDPPacket& ack)
{
    YLog(kYUDPSenderTag, this, kYLogLevelDebug, "in progress on ack");
    YLog(kYUDPSenderTag, this, kYLogLevelDebug, "can't send ack now, in progress, pending");
    // A newer one held meanwhile says more.
    if (!pacer_.pending()) pacer_.hold(ack);
}

// Sends a queued packet under a fresh transmission number. The number is used up and the packet
// enters flight only when the write succeeds; on a busy socket it stays out of flight, so a later
// round tries it again.
YResult YUDPSender::send(YUDPSendBuffer* buffer, double time)
{
    buffer->packet.transmissionNumber = nextTransmission_;
    const YResult result = wire_.transmit(buffer->packet, true);
    if (result == kYResultSocketInProgress) return result;
    if (result != kYResultOK) {
        YLog(kYUDPSenderTag, this, kYLogLevelDebug, "write packet fail %d", int(result));
        return result;
    }
    buffer->lastSendTime = time;
    ++nextTransmission_;
    queue_.enterFlight(buffer);
    return kYResultOK;
}

// Resends a packet that may still be in flight. Unlike send(), it reports a busy socket as
// success, so a postponed resend does not end the sender.
YResult YUDPSender::fastRetransmit(YUDPSendBuffer* buffer, double time)
{
    buffer->packet.transmissionNumber = nextTransmission_;
    const YResult result = wire_.transmit(buffer->packet, true);
    if (result == kYResultSocketInProgress) {
        YLog(kYUDPSenderTag, this, kYLogLevelDebug, "can't send FR now, postponing");
        return kYResultOK;
    }
    if (result != kYResultOK) {
        YLog(kYUDPSenderTag, this, kYLogLevelDebug, "send FR failed %d", int(result));
        return result;
    }
    buffer->lastSendTime = time;
    ++nextTransmission_;
    // A packet still in flight has its bytes counted already; entering again would count them
    // twice.
    if (!buffer->inFlight) queue_.enterFlight(buffer);
    return kYResultOK;
}

// The thread's loop. The mutex is held for a whole round and released for the pause, which is when
// other threads get in. A negative result ends the loop and is reported to the failure targets,
// but a cancelled sender ends without a report.
void YUDPSender::run()
{
    YSmartPtr<YThread> thread = YThread::currentThread();
    std::unique_lock<YMutexInline> lock(mutex_);
    armTimers(now());
    YResult failure = kYResultOK;
    while (!thread->isCancelled()) {
        int32_t sent = 0;
        failure = step(now(), &sent);
        if (failure < 0) break;
        lock.unlock();
        wakeup_->wait(pauseAfterRound(sent));
        lock.lock();
    }
    if (failure >= 0 || thread->isCancelled()) return;
    failed_ = true;
    // Copied so that the targets are called without the mutex and may call back into the sender.
    const std::vector<YSmartPtr<FailureTarget>> targets = failureTargets_;
    lock.unlock();
    for (const YSmartPtr<FailureTarget>& target : targets) {
        // A target that can't be retained is passed over; the others are still told.
        if (!target->retainTarget()) continue;
        target->perform(failure);
        target->releaseTarget();
    }
}

double YUDPSender::pauseAfterRound(int32_t sent)
{
    // A full burst may have left room in the window: the next round starts at once, with the
    // mutex released in between for the acknowledgements waiting on it. Sleeping here put a
    // thread switch, slow on a loaded machine, after every four packets of a stream.
    if (sent >= kBurst) return 0;
    return sent > 0 ? kYUDPSenderBusyWait : kYUDPSenderIdleWait;
}

// One round, called with the mutex held. Posted acknowledgements come first because they can move
// the timers and free window space, which the later steps depend on. Any negative result ends the
// sender.
YResult YUDPSender::step(double time, int32_t* sent)
{
    handlePostedAcks();
    if (connectRequest_.isDue(time)) {
        const YResult result = sendConnectRequest(time);
        if (result < 0) return result;
    }
    if (YUDPPacket* due = pacer_.due(time)) {
        YUDPPacket ack;
        // Copied because transmitAck() reports back to the pacer, which owns the original.
        ack.copyFrom(*due);
        const YResult result = transmitAck(&ack, time);
        if (result < 0) return result;
    }
    if (timers_.retransmissionDue(time)) {
        const YResult result = retransmissionExpired(time);
        if (result < 0) return result;
    }
    if (timers_.keepAliveDue(time)) {
        const YResult result = keepAliveExpired(time);
        if (result < 0) return result;
    }
    // Until the peer accepted, data would reach a listener that drops it.
    if (connectRequest_.isPending()) return kYResultOK;
    const YResult round = sendingRound(time, sent);
    if (round < 0) {
        YLog(kYUDPSenderTag, this, kYLogLevelDebug, "sendWindow failure %d", int(round));
        return round;
    }
    if (*sent > 0) armTimers(time);
    return kYResultOK;
}

// A failed or busy write is only logged and still noted as sent, leaving it to the next attempt.
// What ends the connection is running out of attempts.
YResult YUDPSender::sendConnectRequest(double time)
{
    if (connectRequest_.isExhausted()) {
        YLog(kYUDPSenderTag, this, kYLogLevelDebug, "max connect attempts, failing");
        return kYResultSocketHostDown;
    }
    const YResult result = wire_.transmit(connectRequest_.attempt(nextTransmission_++), false);
    if (result == kYResultSocketInProgress)
        YLog(kYUDPSenderTag, this, kYLogLevelDebug, "connect write in progress");
    else if (result != kYResultOK)
        YLog(kYUDPSenderTag, this, kYLogLevelDebug, "connect write fail, EPIC");
    connectRequest_.sent(time);
    return kYResultOK;
}

// On a time-out, resends the oldest unacknowledged data packet and gives up on the messages in
// flight, since those are not sent twice. The shift check has to follow the marking, as it looks
// for messages with a loss count.
YResult YUDPSender::retransmissionExpired(double time)
{
    if (timers_.retransmissionGivenUp()) {
        YLog(kYUDPSenderTag, this, kYLogLevelDebug, "fail timer fail, EPIC FAIL");
        return kYResultTimeout;
    }
    congestion_->onTimeout();
    for (size_t i = 0; i < queue_.size(); ++i) {
        YUDPSendBuffer* buffer = queue_.at(i);
        if (buffer->packet.type != kYUDPPacketData || buffer->acknowledged) continue;
        const YResult result = fastRetransmit(buffer, time);
        if (result < 0) return result;
        break;
    }
    for (size_t i = 0; i < queue_.size(); ++i) {
        YUDPSendBuffer* buffer = queue_.at(i);
        // A message not in flight is either unsent, and may still go out, or was already counted
        // as lost.
        if (!YUDPPacket::isMessage(buffer->packet.type) || !buffer->inFlight) continue;
        ++buffer->lossCount;
        queue_.leaveFlight(buffer);
    }
    shiftCheck();
    timers_.backOff(time);
    return kYResultOK;
}

// A busy socket is tolerated and the keep-alive still counts as sent, but any other write failure
// ends the sender as a time-out.
YResult YUDPSender::keepAliveExpired(double time)
{
    if (timers_.keepAliveGivenUp()) {
        YLog(kYUDPSenderTag, this, kYLogLevelDebug, "keep alive fail, EPIC FAIL");
        return kYResultTimeout;
    }
    const YResult result = wire_.transmit(timers_.nextKeepAlive(nextTransmission_), false);
    if (result == kYResultSocketInProgress) {
        YLog(kYUDPSenderTag, this, kYLogLevelDebug, "keep alive can't write, in progress");
    } else if (result != kYResultOK) {
        YLog(kYUDPSenderTag, this, kYLogLevelDebug, "keep alive send fail, EPIC FAIL");
        return kYResultTimeout;
    } else {
        ++nextTransmission_;
    }
    timers_.keepAliveSent(time);
    return kYResultOK;
}

void YUDPSender::armTimers(double time)
{
    timers_.arm(time, queue_.empty());
}

// Sends up to kBurst packets while the bytes in flight are below the window. Queued packets go
// before new ones, so lost data is resent ahead of fresh stream bytes.
YResult YUDPSender::sendingRound(double time, int32_t* sent)
{
    *sent = 0;
    // A peer window of 0 still lets one segment out; the acknowledgement it brings can report that
    // the window has opened.
    const int64_t window = peerWindow_ == 0 ? int64_t(wire_.dataSegmentSize()) : int64_t(peerWindow_);
    const int64_t allowed = std::min(window, congestion_->window());
    // Checked before each packet, not against its size, so the last one may pass the limit: with
    // 3000 allowed and packets of 1200, the third leaves at 2400 and makes 3600.
    auto room = [&] { return queue_.bytesInFlight() < allowed && *sent < kBurst; };
    for (size_t i = 0; i < queue_.size() && room(); ++i) {
        YUDPSendBuffer* buffer = queue_.at(i);
        if (buffer->acknowledged || buffer->inFlight) continue;
        // A lost message is not repeated; shiftCheck() tells the peer to pass over it.
        if (YUDPPacket::isMessage(buffer->packet.type) && buffer->lossCount > 0) continue;
        const YResult result = send(buffer, time);
        if (result == kYResultSocketInProgress) continue;
        if (result < 0) return result;
        ++*sent;
    }
    while (room()) {
        YUDPSendBuffer* buffer = makeDataPacket(time);
        if (!buffer) break;
        const YResult result = send(buffer, time);
        // The packet stays queued for the first pass of a later round; making more now would
        // only move the streams' bytes into the queue while the socket is full.
        if (result == kYResultSocketInProgress) break;
        if (result < 0) return result;
        ++*sent;
    }
    return kYResultOK;
}

// Tries the high-priority streams first and the rest only when those gave nothing. Null means no
// stream had bytes, and the unused buffer goes back to the pool.
YUDPSendBuffer* YUDPSender::makeDataPacket(double time)
{
    YUDPSendBuffer* buffer = queue_.take();
    if (fillFromStreams(buffer, true, time) || fillFromStreams(buffer, false, time)) return buffer;
    queue_.giveBack(buffer);
    return nullptr;
}

bool YUDPSender::fillFromStreams(YUDPSendBuffer* buffer, bool highOnly, double time)
{
    uint64_t channel = 0;
    const uint64_t taken = streams_.take(highOnly, buffer->packet.payload, wire_.dataSegmentSize(), &channel);
    // Returns before a sequence number is taken, since a number without a packet would leave a gap
    // in the queue.
    if (taken == 0) return false;
    YUDPPacket& packet = buffer->packet;
    packet.type = kYUDPPacketData;
    packet.sequenceNumber = nextSequence_++;
    packet.channel = uint16_t(channel & 0xFF);
    packet.payloadLength = uint32_t(taken);
    buffer->enqueueTime = time;
    queue_.append(buffer);
    return true;
}

void YUDPSender::handleAck(const YUDPPacket& ack)
{
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        handleAckLocked(ack);
    }
    wakeup_->signal();
}

// Unlike handleAck(), does not wait for mutex_, which a round may be holding; the sender's thread
// handles the packet at the start of its next round.
void YUDPSender::postAck(const YUDPPacket& ack)
{
    inbox_.post(ack);
    wakeup_->signal();
}

void YUDPSender::setSettledWakeup(YUDPWakeup* wakeup)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    settled_ = wakeup;
}

void YUDPSender::handlePostedAcks()
{
    inbox_.take(&postedAcks_);
    if (postedAcks_.empty()) return;
    const bool waited = !queue_.empty();
    for (const YUDPPacket* ack : postedAcks_)
        handleAckLocked(*ack);
    inbox_.giveBack(&postedAcks_);
    // Signalled only when this batch emptied a queue that held packets, not each time the queue is
    // found empty.
    if (waited && queue_.empty() && settled_) settled_->signal();
}

// Takes in one acknowledgement with the mutex held. The cumulative part goes first, then the
// ranges, then the losses, and only then the timers and congestion control, which need the results
// of all three.
void YUDPSender::handleAckLocked(const YUDPPacket& ack)
{
    // An equal echo passes, as several acknowledgements may echo the same transmission.
    if (echoSeen_ && YUDPPacket::seqAfter(lastEcho_, ack.transmissionNumber)) {
        YLog(kYUDPSenderTag, this, kYLogLevelDebug, "dropping unordered loss %d, cum ts %d", int(ack.transmissionNumber),
             int(lastEcho_));
        return;
    }
    // Only a broken or forged acknowledgement covers numbers never given out; taking it would
    // drop queued packets the peer never had.
    const uint16_t newest = uint16_t(nextSequence_ - 1);
    if (YUDPPacket::seqAfter(ack.sequenceNumber, newest)) {
        YLog(kYUDPSenderTag, this, kYLogLevelDebug, "cum ack %d beyond sent %d, dropping", int(ack.sequenceNumber),
             int(newest));
        return;
    }
    const double time = now();
    peerWindow_ = ack.receiveWindow;
    // How long the peer held the packet. Both times are from the peer's clock, so the clocks need
    // not agree: sent at 10.00, answered at 10.13 with a delay of 0.03, the sample is 0.10.
    const double delay = ack.sendTime() - ack.arrivalTime();
    peerCumulative_ = ack.sequenceNumber;
    lastEcho_ = ack.transmissionNumber;
    echoSeen_ = true;
    double cumulativeSample = 0;
    int64_t acknowledged =
        queue_.removeThrough(ack.sequenceNumber, ack.transmissionNumber, time, delay, &cumulativeSample);
    int64_t rangeBytes = 0;
    double rangeSample = 0;
    recovery_.beginAck();
    // Ranges before losses: a packet acknowledged here leaves flight and is then not taken for
    // lost. By now the cumulative part is applied, so a bad packet skips only the sample,
    // congestion and timer steps.
    const bool good = applyRanges(ack, time, delay, &rangeBytes, &rangeSample) && findLosses(ack, time);
    if (!good) {
        YLog(kYUDPSenderTag, this, kYLogLevelDebug, "bad ack packet, skipping");
        return;
    }
    acknowledged += rangeBytes;
    // The echoed packet is found either in a range or by the cumulative number. When neither gave
    // a sample, the 0 passed on leaves the interval as it was.
    timers_.setRetransmissionInterval(
        roundTrip_.sample(rangeSample > 0 ? rangeSample : cumulativeSample, timers_.retransmissionInterval()));
    updateCongestion(acknowledged, time);
    armTimers(time);
}

bool YUDPSender::applyRanges(const YUDPPacket& ack, double time, double delay, int64_t* bytes, double* sample)
{
    // Turns down a length that ends in half a range: 6 fails, 4 and 8 pass.
    if (ack.payloadLength & 2) {
        YLog(kYUDPSenderTag, this, kYLogLevelDebug, "uneven indexes, broken packet, failing");
        return false;
    }
    for (uint32_t r = 0; r < ack.ackRangeCount(); ++r) {
        uint16_t first = 0, last = 0;
        ack.ackRange(r, &first, &last);
        if (queue_.empty()) {
            YLog(kYUDPSenderTag, this, kYLogLevelDebug, "queue empty, failing");
            return false;
        }
        size_t from = 0, to = 0;
        // Both ends must be queued and in order, else the loop below would run over the wrong
        // packets.
        if (!queue_.indexOf(first, &from) || !queue_.indexOf(last, &to) || to < from) {
            YLog(kYUDPSenderTag, this, kYLogLevelDebug, "bad ack packet index, failing");
            return false;
        }
        for (size_t i = from; i <= to; ++i) {
            YUDPSendBuffer* buffer = queue_.at(i);
            if (buffer->acknowledged) continue;
            buffer->acknowledged = true;
            // A packet already declared lost is marked but adds no bytes. Marked packets stay
            // queued until the cumulative number passes them, so that indexes still follow
            // sequence numbers.
            if (buffer->inFlight) {
                queue_.leaveFlight(buffer);
                *bytes += buffer->packet.payloadLength;
            }
            if (buffer->packet.transmissionNumber == ack.transmissionNumber && buffer->lastSendTime >= 0)
                *sample = time - buffer->lastSendTime - delay;
        }
    }
    return true;
}

// Finds losses in two passes: the gaps before and between the ranges, then whatever is still in
// flight from before the echoed transmission. With cumulative 10 and ranges 13 to 14 and 17 to 17,
// the gaps are 11, 12, 15 and 16.
bool YUDPSender::findLosses(const YUDPPacket& ack, double time)
{
    uint16_t previous = ack.sequenceNumber;
    for (uint32_t r = 0; r < ack.ackRangeCount(); ++r) {
        uint16_t first = 0, last = 0;
        ack.ackRange(r, &first, &last);
        if (queue_.empty()) {
            YLog(kYUDPSenderTag, this, kYLogLevelDebug, "queue empty on loss, failing");
            return false;
        }
        for (uint16_t seq = uint16_t(previous + 1); seq != first; ++seq) {
            size_t index = 0;
            if (!queue_.indexOf(seq, &index)) {
                YLog(kYUDPSenderTag, this, kYLogLevelDebug, "bad loss packet index, dropping");
                return false;
            }
            YUDPSendBuffer* buffer = queue_.at(index);
            recovery_.noteLoss();
            // A packet resent after the echoed transmission may still arrive: resent as 40 with 38
            // echoed, it is not declared lost again.
            if (YUDPPacket::seqAfter(ack.transmissionNumber, buffer->packet.transmissionNumber))
                declareLost(buffer, time);
        }
        recovery_.markLoss(uint16_t(first - 1), r == 0);
        previous = last;
    }
    for (size_t i = 0; i < queue_.size(); ++i) {
        YUDPSendBuffer* buffer = queue_.at(i);
        if (!buffer->inFlight || buffer == recovery_.fastRetransmitted()) continue;
        if (!YUDPPacket::seqAfter(ack.transmissionNumber, buffer->packet.transmissionNumber)) continue;
        // Read before noteLoss(), so that it tells whether this acknowledgement had shown a loss
        // already.
        const bool first = !recovery_.lossSeen();
        recovery_.noteLoss();
        declareLost(buffer, time);
        recovery_.markLoss(buffer->packet.sequenceNumber, first);
    }
    return true;
}

// Counts a packet as newly lost only the first time. A data packet is resent at once if recovery_
// has none marked as fast retransmitted; other packets leave flight, and sendingRound() later
// resends the data among them.
void YUDPSender::declareLost(YUDPSendBuffer* buffer, double time)
{
    if (buffer->lossCount++ == 0) recovery_.countNewLoss();
    if (buffer->packet.type == kYUDPPacketData && !recovery_.fastRetransmitted()) {
        recovery_.setFastRetransmitted(buffer);
        // A failure is logged; the timer retransmits it again.
        fastRetransmit(buffer, time);
        return;
    }
    queue_.leaveFlight(buffer);
}

// Leaving recovery comes first, so the same acknowledgement can grow the window or start a new
// recovery. A loss while still in recovery does not call onLoss() again and only runs the shift
// check.
void YUDPSender::updateCongestion(int64_t acknowledged, double time)
{
    if (recovery_.leaveIfPassed(peerCumulative_)) congestion_->exitRecovery();
    if (!recovery_.inRecovery()) {
        if (recovery_.lossSeen()) {
            recovery_.enterForFewLosses();
            congestion_->onLoss(recovery_.newlyLost());
            shiftCheck();
        } else {
            congestion_->onAck(acknowledged, queue_.bytesInFlight(), roundTrip_.smoothed(), time);
        }
    } else if (recovery_.lossSeen()) {
        shiftCheck();
    }
}

// Finds how far the peer may skip over lost messages and tells it. With cumulative 20, a lost
// whole message 21, a message 22 to 24 whose first fragment is lost and unacknowledged data at 25,
// the shift is 24.
void YUDPSender::shiftCheck()
{
    uint16_t shift = peerCumulative_;
    for (size_t i = 0; i < queue_.size(); ++i) {
        YUDPSendBuffer* buffer = queue_.at(i);
        // Shifting past stream bytes the peer lacks would cut them out of the stream.
        if (buffer->packet.type == kYUDPPacketData) {
            if (!buffer->acknowledged) break;
            continue;
        }
        if (buffer->lossCount == 0) continue;
        shift = buffer->packet.sequenceNumber;
        if (buffer->packet.type != kYUDPPacketMessageFirst && buffer->packet.type != kYUDPPacketMessageMiddle)
            continue;
        while (++i < queue_.size()) {
            YUDPSendBuffer* next = queue_.at(i);
            // Without one fragment the rest of the message is no use, so the later ones count as
            // lost too; those not sent yet are then skipped by sendingRound(). The shared index
            // lets the outer loop go on after the last fragment.
            ++next->lossCount;
            queue_.leaveFlight(next);
            if (next->packet.type == kYUDPPacketMessageLast) {
                shift = next->packet.sequenceNumber;
                break;
            }
        }
    }
    if (!YUDPPacket::seqAfter(shift, peerCumulative_)) return;
    YLog(kYUDPSenderTag, this, kYLogLevelDebug, "sending shiftseq %d", int(shift));
    YUDPPacket packet;
    packet.type = kYUDPPacketShiftSeq;
    // In this packet type the two number fields trade places: the shift travels as the
    // transmission number.
    packet.transmissionNumber = shift;
    packet.sequenceNumber = nextTransmission_;
    if (wire_.transmit(packet, false) == kYResultOK) ++nextTransmission_;
}

YNetworkRateInfo YUDPSender::rateInfo()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YNetworkRateInfo info;
    info.roundTripMicroseconds = roundTrip_.smoothedMicroseconds();
    info.bytesPerSecond = roundTrip_.rateForWindow(congestion_->window());
    // Counts bytes still in the streams, not those already cut into queued packets.
    info.bytesWaiting += int64_t(streams_.bufferedBytes());
    info.sampleMicroseconds = int64_t(YMonotonicMicroseconds());
    return info;
}

uint64_t YUDPSender::bytesTaken()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return streams_.bytesTaken();
}

double YUDPSender::retransmissionInterval()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return timers_.retransmissionInterval();
}

int64_t YUDPSender::bytesInFlight()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return queue_.bytesInFlight();
}

// Both parts are needed, as bytes move from the streams into the queue and stay there until the
// cumulative number passes them.
bool YUDPSender::isDrained()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return queue_.empty() && streams_.bufferedBytes() == 0;
}

// Includes packets that a range has acknowledged but the cumulative number has not reached.
size_t YUDPSender::queuedPackets()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return queue_.size();
}

int32_t YUDPSender::recoveryState()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return recovery_.state();
}

bool YUDPSender::ackPending()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return pacer_.pending();
}

// Wraps to 0 after 65535.
uint16_t YUDPSender::nextSequenceNumber()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return nextSequence_;
}

int64_t YUDPSender::congestionWindow()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return congestion_->window();
}

size_t YUDPSender::buffersAllocated()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return queue_.buffersAllocated();
}

// The constructor's value until an acknowledgement is accepted, then the window that the latest
// accepted one carried, which may be 0.
uint64_t YUDPSender::peerWindow()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return peerWindow_;
}
