#include "ZoduDideruz/YUDP/YUDPSender.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YThread.h"
#include "RizuDuvadudova/YTime.h"
#include "ZoduDideruz/Crypto/YAESCryptorCBC.h"
#include "ZoduDideruz/Sockets/YSocket.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"
#include "ZoduDideruz/YUDP/YUDPCC.h"
#include "ZoduDideruz/YUDP/YUDPDestStream.h"
#include "ZoduDideruz/YUDP/YUDPWakeup.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

constexpr const char* kYUDPSenderTag = "YUDPSender";
constexpr double kYUDPSenderBusyWait = 0.001;
constexpr double kYUDPSenderIdleWait = 0.1;
// A lost-packet count above which the controller is told but recovery is not entered.
constexpr int64_t kYUDPSenderRecoveryLosses = 4;

} // namespace

const YClassName YUDPSender::kClassName = "YUDPSender";

YUDPSender::YUDPSender(YSocket* datagramSocket, const YSocketEndpoint* peer, uint64_t maximumPacketSize,
                       uint64_t peerWindow)
    : wakeup_(YMake<YUDPWakeup>()), startTime_(now()), maximumPacketSize_(maximumPacketSize),
      peer_(peer ? YCast<YSocketEndpoint>(peer->copy().get()) : nullptr), socket_(datagramSocket),
      peerWindow_(peerWindow), congestion_(YMake<YUDPCC>(int64_t(peerWindow), int64_t(maximumPacketSize)))
{
    keepAlive_.type = kYUDPPacketData;
    keepAlive_.sequenceNumber = 0;
    keepAlive_.channel = 0;
    keepAlive_.payloadLength = 0;
    // A test's clock does not move by itself: its jumps wake the thread to look at the timers.
    if (YMonotonicClockIsReplaced()) observingClock_ = YAddMonotonicClockObserver(&YUDPSender::clockAdvanced, this);
}

YUDPSender::~YUDPSender()
{
    stop();
    if (observingClock_) YRemoveMonotonicClockObserver(&YUDPSender::clockAdvanced, this);
    for (const YSmartPtr<YUDPDestStream>& stream : streams_)
        stream->detach();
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

void YUDPSender::clockAdvanced(void* context)
{
    static_cast<YUDPSender*>(context)->wakeup_->signal();
}

YResult YUDPSender::start()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (thread_) return kYResultOK;
    // Tracked: the running thread keeps the sender alive.
    thread_ = YThread::threadWithTarget(YMakeSelector(this, &YUDPSender::run).get(), "YUDPSender", true);
    if (!thread_ || thread_->start() < 0) {
        thread_ = nullptr;
        return kYResultFail;
    }
    return kYResultOK;
}

void YUDPSender::stop()
{
    YSmartPtr<YThread> thread;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        thread = thread_;
    }
    if (!thread) return;
    YLog(kYUDPSenderTag, this, kYLogLevelDebug, "stopping sender");
    thread->cancel();
    wakeup_->signal();
    if (YThread::currentThread().get() != thread.get()) thread->join();
    YLog(kYUDPSenderTag, this, kYLogLevelDebug, "stopped sender");
}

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
        connectRequest_ = std::make_unique<YUDPPacket>();
        connectRequest_->type = kYUDPPacketConnectRequest;
        std::memcpy(connectRequest_->signature, kYUDPSignature, sizeof kYUDPSignature);
        connectRequest_->receiveWindow = window;
        nextRequestTime_ = now();
    }
    wakeup_->signal();
}

void YUDPSender::connectAccepted()
{
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        connectRequest_ = nullptr;
    }
    wakeup_->signal();
}

void YUDPSender::setPeerWindow(uint64_t window)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    congestion_->setPeerWindow(int64_t(window));
}

YResult YUDPSender::setEncryptionKey(const YData* key)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    key_ = nullptr;
    cryptor_ = nullptr;
    if (!key) return kYResultOK;
    if (key->length() < 16) return kYResultInvalidArguments;
    key_ = YData::dataWithBytes(key->bytes(), key->length());
    cryptor_ = YAESCryptorCBC::cryptorWithKey(key_->bytes(), 128, kYUDPInitialisationVector);
    return kYResultOK;
}

YSmartPtr<YUDPDestStream> YUDPSender::destStreamForChannel(uint64_t channel, YUDPWakeup* writers, uint64_t limit)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    for (const YSmartPtr<YUDPDestStream>& stream : streams_)
        if (stream->channel() == channel) return stream;
    YSmartPtr<YUDPDestStream> stream = YMake<YUDPDestStream>(wakeup_, writers, channel, limit);
    streams_.push_back(stream);
    return stream;
}

uint32_t YUDPSender::dataSegmentSize() const
{
    const uint32_t plain = uint32_t(maximumPacketSize_) - kYUDPDataHeaderSize;
    return cryptor_ ? plain / 16 * 16 - 3 : plain;
}

uint32_t YUDPSender::messageSegmentSize() const
{
    const uint32_t size = uint32_t(maximumPacketSize_);
    return cryptor_ ? (size - 10) / 16 * 16 : size - kYUDPMessageHeaderSize;
}

void YUDPSender::writeMessage(uint16_t channel, const void* bytes, uint64_t length, double)
{
    if (length == 0 || !bytes) return;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        const uint64_t segment = messageSegmentSize();
        const double time = now();
        const auto* from = static_cast<const uint8_t*>(bytes);
        for (uint64_t offset = 0; offset < length; offset += segment) {
            const uint64_t size = std::min(segment, length - offset);
            YUDPSendBuffer* buffer = queue_.take();
            YUDPPacket& packet = buffer->packet;
            if (size == length) packet.type = kYUDPPacketMessageWhole;
            else if (offset == 0) packet.type = kYUDPPacketMessageFirst;
            else if (offset + size == length) packet.type = kYUDPPacketMessageLast;
            else packet.type = kYUDPPacketMessageMiddle;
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

YResult YUDPSender::sendAck(YUDPPacket* ack, bool sendNow, bool fromRead)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    const double time = now();
    if (!fromRead) lastDataArrival_ = time;
    ack->setArrivalTime(lastDataArrival_ < 0 ? 0 : lastDataArrival_ - startTime_);
    if (!pacer_.shouldSendNow(*ack, sendNow, fromRead, time)) return kYResultOK;
    return transmitAck(ack, time);
}

YResult YUDPSender::transmitAck(YUDPPacket* ack, double time)
{
    ack->setSendTime(time - startTime_);
    const YResult result = transmit(*ack, false);
    if (result == kYResultOK) {
        pacer_.sent(*ack, time);
        return kYResultOK;
    }
    if (result == kYResultSocketInProgress) {
        YLog(kYUDPSenderTag, this, kYLogLevelDebug, "in progress on ack");
        YLog(kYUDPSenderTag, this, kYLogLevelDebug, "can't send ack now, in progress, pending");
        pacer_.hold(*ack);
        return kYResultOK;
    }
    return result;
}

YResult YUDPSender::transmit(const YUDPPacket& packet, bool encrypt)
{
    size_t length = 0;
    const YResult built = encrypt && cryptor_
                              ? YUDPPacket::serializeEncrypted(packet, wire_, sizeof wire_, &length, cryptor_)
                              : YUDPPacket::serialize(packet, wire_, sizeof wire_, &length);
    if (built != kYResultOK) {
        YLog(kYUDPSenderTag, this, kYLogLevelDebug, "packetize %d error %d", int(packet.type), int(built));
        return built;
    }
    uint64_t count = 0;
    const YResult written = socket_->write(wire_, length, &count, peer_);
    if (written == kYResultOK) return kYResultOK;
    if (written == kYResultSocketInProgress || written == kYResultBufferFull) return kYResultSocketInProgress;
    YSmartPtr<YString> target = peer_ ? peer_->description() : nullptr;
    YLog(kYUDPSenderTag, this, kYLogLevelDebug, "failed write UDP %d sz %d target %s", int(written), int(length),
         target ? target->UTF8String() : "");
    return written;
}

YResult YUDPSender::send(YUDPSendBuffer* buffer, double time)
{
    buffer->packet.transmissionNumber = nextTransmission_;
    const YResult result = transmit(buffer->packet, true);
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

YResult YUDPSender::fastRetransmit(YUDPSendBuffer* buffer, double time)
{
    buffer->packet.transmissionNumber = nextTransmission_;
    const YResult result = transmit(buffer->packet, true);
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
    if (!buffer->inFlight) queue_.enterFlight(buffer);
    return kYResultOK;
}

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
        wakeup_->wait(sent > 0 ? kYUDPSenderBusyWait : kYUDPSenderIdleWait);
        lock.lock();
    }
    if (failure >= 0 || thread->isCancelled()) return;
    failed_ = true;
    const std::vector<YSmartPtr<FailureTarget>> targets = failureTargets_;
    lock.unlock();
    for (const YSmartPtr<FailureTarget>& target : targets) {
        if (!target->retainTarget()) continue;
        target->perform(failure);
        target->releaseTarget();
    }
}

YResult YUDPSender::step(double time, int32_t* sent)
{
    if (connectRequest_ && time >= nextRequestTime_) {
        const YResult result = sendConnectRequest(time);
        if (result < 0) return result;
    }
    if (YUDPPacket* due = pacer_.due(time)) {
        YUDPPacket ack;
        ack.copyFrom(*due);
        const YResult result = transmitAck(&ack, time);
        if (result < 0) return result;
    }
    if (retransmissionDeadline_ >= 0 && time >= retransmissionDeadline_) {
        const YResult result = retransmissionExpired(time);
        if (result < 0) return result;
    }
    if (keepAliveDeadline_ >= 0 && time >= keepAliveDeadline_) {
        const YResult result = keepAliveExpired(time);
        if (result < 0) return result;
    }
    // Until the peer accepted, data would reach a listener that drops it.
    if (connectRequest_) return kYResultOK;
    const YResult round = sendingRound(time, sent);
    if (round < 0) {
        YLog(kYUDPSenderTag, this, kYLogLevelDebug, "sendWindow failure %d", int(round));
        return round;
    }
    if (*sent > 0) armTimers(time);
    return kYResultOK;
}

YResult YUDPSender::sendConnectRequest(double time)
{
    if (requestsSent_ >= kConnectAttempts) {
        YLog(kYUDPSenderTag, this, kYLogLevelDebug, "max connect attempts, failing");
        return kYResultSocketHostDown;
    }
    connectRequest_->attemptNumber = nextTransmission_++;
    const YResult result = transmit(*connectRequest_, false);
    if (result == kYResultSocketInProgress)
        YLog(kYUDPSenderTag, this, kYLogLevelDebug, "connect write in progress");
    else if (result != kYResultOK)
        YLog(kYUDPSenderTag, this, kYLogLevelDebug, "connect write fail, EPIC");
    nextRequestTime_ = time + kConnectInterval;
    ++requestsSent_;
    return kYResultOK;
}

YResult YUDPSender::retransmissionExpired(double time)
{
    if (retransmissionInterval_ >= kRetransmissionLimit) {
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
        if (!YUDPPacket::isMessage(buffer->packet.type) || !buffer->inFlight) continue;
        ++buffer->lossCount;
        queue_.leaveFlight(buffer);
    }
    shiftCheck();
    retransmissionInterval_ *= 2;
    retransmissionDeadline_ = time + retransmissionInterval_;
    return kYResultOK;
}

YResult YUDPSender::keepAliveExpired(double time)
{
    if (keepAliveCount_ >= kKeepAliveAttempts) {
        YLog(kYUDPSenderTag, this, kYLogLevelDebug, "keep alive fail, EPIC FAIL");
        return kYResultTimeout;
    }
    ++keepAliveCount_;
    keepAlive_.transmissionNumber = nextTransmission_;
    const YResult result = transmit(keepAlive_, false);
    if (result == kYResultSocketInProgress) {
        YLog(kYUDPSenderTag, this, kYLogLevelDebug, "keep alive can't write, in progress");
    } else if (result != kYResultOK) {
        YLog(kYUDPSenderTag, this, kYLogLevelDebug, "keep alive send fail, EPIC FAIL");
        return kYResultTimeout;
    } else {
        ++nextTransmission_;
    }
    keepAliveDeadline_ = time + kKeepAliveInterval;
    return kYResultOK;
}

void YUDPSender::armTimers(double time)
{
    keepAliveDeadline_ = -1;
    if (!queue_.empty()) {
        retransmissionInterval_ = 1.0;
        retransmissionDeadline_ = time + 1.0;
    } else {
        keepAliveCount_ = 0;
        keepAliveDeadline_ = time + kKeepAliveInterval;
        retransmissionDeadline_ = -1;
    }
}

YResult YUDPSender::sendingRound(double time, int32_t* sent)
{
    *sent = 0;
    const int64_t window = peerWindow_ == 0 ? int64_t(dataSegmentSize()) : int64_t(peerWindow_);
    const int64_t allowed = std::min(window, congestion_->window());
    auto room = [&] { return queue_.bytesInFlight() < allowed && *sent < kBurst; };
    for (size_t i = 0; i < queue_.size() && room(); ++i) {
        YUDPSendBuffer* buffer = queue_.at(i);
        if (buffer->acknowledged || buffer->inFlight) continue;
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

YUDPSendBuffer* YUDPSender::makeDataPacket(double time)
{
    YUDPSendBuffer* buffer = queue_.take();
    if (fillFromStreams(buffer, true, time) || fillFromStreams(buffer, false, time)) return buffer;
    queue_.giveBack(buffer);
    return nullptr;
}

bool YUDPSender::fillFromStreams(YUDPSendBuffer* buffer, bool highOnly, double time)
{
    const size_t count = streams_.size();
    size_t& cursor = cursors_[highOnly ? 0 : 1];
    for (size_t tried = 0; tried < count; ++tried) {
        if (cursor >= count) cursor = 0;
        YUDPDestStream* stream = streams_[cursor++];
        if (highOnly && stream->priority() < kHighPriority) continue;
        const uint64_t taken = stream->takeBytes(buffer->packet.payload, dataSegmentSize());
        if (taken == 0) continue;
        YUDPPacket& packet = buffer->packet;
        packet.type = kYUDPPacketData;
        packet.sequenceNumber = nextSequence_++;
        packet.channel = uint16_t(stream->channel() & 0xFF);
        packet.payloadLength = uint32_t(taken);
        buffer->enqueueTime = time;
        queue_.append(buffer);
        bytesTaken_ += taken;
        return true;
    }
    return false;
}

void YUDPSender::handleAck(const YUDPPacket& ack)
{
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (echoSeen_ && YUDPPacket::seqAfter(lastEcho_, ack.transmissionNumber)) {
            YLog(kYUDPSenderTag, this, kYLogLevelDebug, "dropping unordered loss %d, cum ts %d",
                 int(ack.transmissionNumber), int(lastEcho_));
            return;
        }
        // Only a broken or forged acknowledgement covers numbers never given out; taking it
        // would drop queued packets the peer never had.
        const uint16_t newest = uint16_t(nextSequence_ - 1);
        if (YUDPPacket::seqAfter(ack.sequenceNumber, newest)) {
            YLog(kYUDPSenderTag, this, kYLogLevelDebug, "cum ack %d beyond sent %d, dropping", int(ack.sequenceNumber),
                 int(newest));
            return;
        }
        const double time = now();
        peerWindow_ = ack.receiveWindow;
        const double delay = ack.sendTime() - ack.arrivalTime();
        peerCumulative_ = ack.sequenceNumber;
        lastEcho_ = ack.transmissionNumber;
        echoSeen_ = true;
        double cumulativeSample = 0;
        int64_t acknowledged = queue_.removeThrough(ack.sequenceNumber, ack.transmissionNumber, time, delay,
                                                    &cumulativeSample);
        int64_t rangeBytes = 0;
        double rangeSample = 0;
        lossSeen_ = false;
        newlyLost_ = 0;
        fastRetransmitted_ = nullptr;
        const bool good = applyRanges(ack, time, delay, &rangeBytes, &rangeSample) && findLosses(ack, time);
        if (!good) {
            YLog(kYUDPSenderTag, this, kYLogLevelDebug, "bad ack packet, skipping");
        } else {
            acknowledged += rangeBytes;
            retransmissionInterval_ =
                roundTrip_.sample(rangeSample > 0 ? rangeSample : cumulativeSample, retransmissionInterval_);
            updateCongestion(acknowledged, time);
            armTimers(time);
        }
    }
    wakeup_->signal();
}

bool YUDPSender::applyRanges(const YUDPPacket& ack, double time, double delay, int64_t* bytes, double* sample)
{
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
        if (!queue_.indexOf(first, &from) || !queue_.indexOf(last, &to) || to < from) {
            YLog(kYUDPSenderTag, this, kYLogLevelDebug, "bad ack packet index, failing");
            return false;
        }
        for (size_t i = from; i <= to; ++i) {
            YUDPSendBuffer* buffer = queue_.at(i);
            if (buffer->acknowledged) continue;
            buffer->acknowledged = true;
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
            lossSeen_ = true;
            if (YUDPPacket::seqAfter(ack.transmissionNumber, buffer->packet.transmissionNumber))
                declareLost(buffer, time);
        }
        const uint16_t mark = uint16_t(first - 1);
        if (r == 0 || YUDPPacket::seqAfter(mark, lossMark_)) lossMark_ = mark;
        previous = last;
    }
    for (size_t i = 0; i < queue_.size(); ++i) {
        YUDPSendBuffer* buffer = queue_.at(i);
        if (!buffer->inFlight || buffer == fastRetransmitted_) continue;
        if (!YUDPPacket::seqAfter(ack.transmissionNumber, buffer->packet.transmissionNumber)) continue;
        const bool first = !lossSeen_;
        lossSeen_ = true;
        declareLost(buffer, time);
        if (first || YUDPPacket::seqAfter(buffer->packet.sequenceNumber, lossMark_))
            lossMark_ = buffer->packet.sequenceNumber;
    }
    return true;
}

void YUDPSender::declareLost(YUDPSendBuffer* buffer, double time)
{
    if (buffer->lossCount++ == 0) ++newlyLost_;
    if (buffer->packet.type == kYUDPPacketData && !fastRetransmitted_) {
        fastRetransmitted_ = buffer;
        // A failure is logged; the timer retransmits it again.
        fastRetransmit(buffer, time);
        return;
    }
    queue_.leaveFlight(buffer);
}

void YUDPSender::updateCongestion(int64_t acknowledged, double time)
{
    if (recoveryState_ == 1 && !YUDPPacket::seqAfter(recoveryPoint_, peerCumulative_)) {
        recoveryState_ = 0;
        congestion_->exitRecovery();
    }
    if (recoveryState_ == 0) {
        if (lossSeen_) {
            if (newlyLost_ <= kYUDPSenderRecoveryLosses) {
                recoveryState_ = 1;
                recoveryPoint_ = lossMark_;
            }
            congestion_->onLoss(newlyLost_);
            shiftCheck();
        } else {
            congestion_->onAck(acknowledged, queue_.bytesInFlight(), roundTrip_.smoothed(), time);
        }
    } else if (lossSeen_) {
        shiftCheck();
    }
}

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
    packet.transmissionNumber = shift;
    packet.sequenceNumber = nextTransmission_;
    if (transmit(packet, false) == kYResultOK) ++nextTransmission_;
}

YNetworkRateInfo YUDPSender::rateInfo()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YNetworkRateInfo info;
    info.roundTripMicroseconds = roundTrip_.smoothedMicroseconds();
    info.bytesPerSecond = roundTrip_.rateForWindow(congestion_->window());
    for (const YSmartPtr<YUDPDestStream>& stream : streams_)
        info.bytesWaiting += int64_t(stream->bufferedBytes());
    info.sampleMicroseconds = int64_t(YMonotonicMicroseconds());
    return info;
}

uint64_t YUDPSender::bytesTaken()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return bytesTaken_;
}

double YUDPSender::retransmissionInterval()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return retransmissionInterval_;
}

int64_t YUDPSender::bytesInFlight()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return queue_.bytesInFlight();
}

bool YUDPSender::isDrained()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!queue_.empty()) return false;
    for (const YSmartPtr<YUDPDestStream>& stream : streams_)
        if (stream && stream->bufferedBytes() > 0) return false;
    return true;
}

size_t YUDPSender::queuedPackets()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return queue_.size();
}

int32_t YUDPSender::recoveryState()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return recoveryState_;
}

bool YUDPSender::ackPending()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return pacer_.pending();
}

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

uint64_t YUDPSender::peerWindow()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return peerWindow_;
}
