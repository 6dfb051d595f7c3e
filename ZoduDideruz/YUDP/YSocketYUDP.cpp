/*
 * Runs a connection over a datagram socket, as a client, as a listener or as a socket the listener
 * made for one peer. A receiver calls the packet handlers, which fill the receive queue and move
 * the state, while a sender carries streams and messages out. One mutex guards state, error and
 * the accepted list; the queue and the sender lock themselves. Readers and writers sleep on two
 * wake-ups that the handlers signal. A client goes from new through connecting to connected, a
 * listener stays listening unless it fails, and closed and failed are final.
 */
#include "ZoduDideruz/YUDP/YSocketYUDP.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YTime.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"
#include "ZoduDideruz/YUDP/YUDPDestStream.h"
#include "ZoduDideruz/YUDP/YUDPReceiver.h"
#include "ZoduDideruz/YUDP/YUDPRecvQueue.h"
#include "ZoduDideruz/YUDP/YUDPSender.h"
#include "ZoduDideruz/YUDP/YUDPWakeup.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

namespace {

constexpr const char* kYSocketYUDPTag = "YSocketYUDP";
// Under a test's clock, which only moves when told, a wait looks at the clock this often.
constexpr double kYSocketYUDPFakeClockSlice = 0.02;

// Seconds from the monotonic clock, so 1,500,000 microseconds give 1.5 and a change of the wall
// clock moves no deadline.
double yudpSocketNow()
{
    return double(YMonotonicMicroseconds()) / 1e6;
}

} // namespace

const YClassName YSocketYUDP::kClassName = "YSocketYUDP";

YSmartPtr<YSocketYUDP> YSocketYUDP::socketWithFamily(YSocketFamily family)
{
    YSmartPtr<YSocketPosix> datagram = YSocketPosix::datagramSocket(family);
    // A socket object can exist without a usable descriptor; it is refused here rather than at the
    // first send.
    if (!datagram || datagram->descriptor() < 0) return nullptr;
    return YMake<YSocketYUDP>(datagram);
}

YSmartPtr<YSocketYUDP> YSocketYUDP::socketWithDatagramSocket(YSocket* datagramSocket)
{
    if (!datagramSocket) return nullptr;
    return YMake<YSocketYUDP>(datagramSocket);
}

YSmartPtr<YSocketYUDP> YSocketYUDP::socketBoundTo(const YSocketEndpoint* endpoint)
{
    YSmartPtr<YSocketPosix> datagram = YSocketPosix::datagramSocketBoundTo(endpoint);
    if (!datagram) return nullptr;
    return YMake<YSocketYUDP>(datagram);
}

// Leaves sender and receiver unset: `connect` makes both, `listen` only the receiver.
YSocketYUDP::YSocketYUDP(YSocket* datagramSocket)
    : readWakeup_(YMake<YUDPWakeup>()), writeWakeup_(YMake<YUDPWakeup>()), datagram_(datagramSocket),
      queue_(YMake<YUDPRecvQueue>(kMaximumPacketSize, kReceiveCapacity))
{
    datagram_->setSendBufferSize(kSendBufferSize);
    // The kernel holds what arrives while the receiver's thread waits for a processor: with its
    // default of some 200 KiB, a stream at full speed on a busy machine lost packets there, and
    // each loss halved the window. The system's maximum may cap the size asked for.
    datagram_->setReceiveBufferSize(int32_t(kReceiveCapacity));
}

// For a socket made by a listener: it shares the listener's datagram socket and receiver and is
// connected from the start. The buffer sizes are not set again, as the shared datagram socket has
// them already. The peer's address is copied, so it does not depend on the caller's object.
YSocketYUDP::YSocketYUDP(YSocket* datagramSocket, YUDPReceiver* receiver, const YSocketEndpoint* peer,
                         uint32_t peerWindow)
    : readWakeup_(YMake<YUDPWakeup>()), writeWakeup_(YMake<YUDPWakeup>()), datagram_(datagramSocket),
      state_(kYUDPSocketStateConnected), receiver_(receiver),
      peer_(YCast<YSocketEndpoint>(peer->copy().get())),
      queue_(YMake<YUDPRecvQueue>(kMaximumPacketSize, kReceiveCapacity))
{
    makeSender(peerWindow);
}

YSocketYUDP::~YSocketYUDP()
{
    YLog(kYSocketYUDPTag, this, kYLogLevelDebug, "%p destroy begin", static_cast<const void*>(this));
    YSmartPtr<YUDPSender> sender;
    YSmartPtr<YUDPReceiver> receiver;
    bool listening = false;
    {
        // Only copies are taken under the mutex. The receiver calls in here with its own mutex
        // held and then takes this one; calling it with this one held would reverse the order and
        // could deadlock.
        std::lock_guard lock(mutex_);
        sender = sender_;
        receiver = receiver_;
        listening = state_ == kYUDPSocketStateListening;
    }
    if (receiver) {
        if (listening) receiver->setListeningTarget(nullptr);
        else receiver->removeTarget(this);
    }
    // Stopped with the mutex free, because a failure reported by the sender takes it in
    // `failConnection`.
    if (sender) sender->stop();
    std::vector<YSmartPtr<YSocketYUDP>> accepted;
    {
        std::lock_guard lock(mutex_);
        // Does nothing if `close` already ended the connection, so the peer is not told twice.
        disconnect();
        accepted.swap(accepted_);
    }
    // Released outside the mutex: each of them goes to the receiver on its way out.
    accepted.clear();
    YLog(kYSocketYUDPTag, this, kYLogLevelDebug, "%p destroy finish", static_cast<const void*>(this));
}

void* YSocketYUDP::cast(YClassName name) const
{
    auto* self = const_cast<YSocketYUDP*>(this);
    if (name == kClassName) return self->YObject::self();
    // `MObject` is a base of more than one interface here, so one path is picked and the name
    // gives the same address at each call.
    if (name == MRunLoopSourcePoll::kClassName || name == MRunLoopSource::kClassName || name == MObject::kClassName)
        return static_cast<MRunLoopSourcePoll*>(self);
    if (name == MMultichannelSource::kClassName) return static_cast<MMultichannelSource*>(self);
    if (name == MMultichannelDest::kClassName) return static_cast<MMultichannelDest*>(self);
    if (name == MNetworkRateInfo::kClassName) return static_cast<MNetworkRateInfo*>(self);
    if (name == MYUDPPacketTarget::kClassName) return static_cast<MYUDPPacketTarget*>(self);
    return YServerSocket::cast(name);
}

YSmartPtr<YString> YSocketYUDP::description() const
{
    return YString::stringWithUTF8String("YSocketYUDP");
}

// Needs the peer's address to be set already. The accepting constructor calls it with the window
// from the connect request, `connect` with an assumed one.
void YSocketYUDP::makeSender(uint64_t peerWindow)
{
    sender_ = YMake<YUDPSender>(datagram_, peer_, kMaximumPacketSize, peerWindow);
    sender_->addFailureTarget(YMakeSelectorMethod(this, &YSocketYUDP::senderFailed));
    // Shares the wake-up with the streams, so one signal serves writers waiting for room and a
    // `close` waiting for the last acknowledgement.
    sender_->setSettledWakeup(writeWakeup_);
    // A key given before the connection existed was kept for this moment; it goes in before the
    // sender starts, so that nothing is sent without it.
    if (writeKey_) sender_->setEncryptionKey(writeKey_);
    // Channel 0 is the stream behind `sendTo` and the write polls.
    stream0_ = sender_->destStreamForChannel(0, writeWakeup_, kStreamLimit);
    sender_->start();
}

YResult YSocketYUDP::bind(const YSocketEndpoint*)
{
    // The local address is chosen when the datagram socket is made, through `socketBoundTo`.
    return kYResultNotImplemented;
}

YResult YSocketYUDP::connect(const YSocketEndpoint* endpoint)
{
    if (!endpoint) return kYResultInvalidArguments;
    YSmartPtr<YUDPReceiver> receiver;
    {
        std::lock_guard lock(mutex_);
        // A socket connects or listens once; after a close or a failure a new one is needed.
        if (state_ != kYUDPSocketStateNew || cancelled_) return kYResultFail;
        state_ = kYUDPSocketStateConnecting;
        peer_ = YCast<YSocketEndpoint>(endpoint->copy().get());
        // The peer has not announced its window yet, so this side's own capacity stands in until
        // `receivedConnectAccept` brings the real one.
        makeSender(kReceiveCapacity);
        receiver_ = YMake<YUDPReceiver>(datagram_, this, peer_);
        receiver = receiver_;
        // Tells the peer how much may be sent to this side; the listener there hands the number to
        // the new socket's sender.
        sender_->queueConnectRequest(uint32_t(queue_->freeWindow()));
    }
    // Started after the mutex is released, since the packet handlers take it. The caller then
    // learns the outcome through `waitForConnect`.
    receiver->start();
    return kYResultSocketInProgress;
}

YResult YSocketYUDP::receiveFrom(void* buffer, uint64_t capacity, uint64_t* outCount, YSmartPtr<YSocketEndpoint>*)
{
    return readFromChannel(nullptr, buffer, capacity, outCount);
}

YResult YSocketYUDP::sendTo(const void* bytes, uint64_t length, uint64_t* outCount, const YSocketEndpoint*)
{
    if (outCount) *outCount = 0;
    std::lock_guard lock(mutex_);
    if (state_ == kYUDPSocketStateFailed) return error_;
    if (state_ != kYUDPSocketStateConnected || cancelled_) return kYResultFail;
    // All or nothing: a stream without room takes no bytes and the count stays 0, otherwise the
    // whole length is written and counted.
    if (stream0_->canWrite() != kYResultOK) return kYResultSocketInProgress;
    const YResult written = stream0_->write(bytes, length);
    if (written != kYResultOK) return written;
    if (outCount) *outCount = length;
    return kYResultOK;
}

YResult YSocketYUDP::read(void*, uint64_t, uint64_t* outCount, YSmartPtr<YSocketEndpoint>*)
{
    if (outCount) *outCount = 0;
    return kYResultNotImplemented;
}

YResult YSocketYUDP::write(const void*, uint64_t, uint64_t* outCount, const YSocketEndpoint*)
{
    if (outCount) *outCount = 0;
    return kYResultNotImplemented;
}

YResult YSocketYUDP::waitForConnect(double timeout)
{
    // Being connected shows as being writable: while connecting the answer is in progress, an
    // accept makes it OK and a refusal gives the error. A wait that runs out returns in progress.
    return pollWriteWithTimeout(timeout);
}

YResult YSocketYUDP::pendingSocketError() const
{
    std::lock_guard lock(mutex_);
    return state_ == kYUDPSocketStateFailed ? error_ : kYResultOK;
}

// Sleeps on the wake-up until `ready` gives a code, the socket is closed or the time runs out,
// which returns `expired`. `ready` runs with the mutex held, and an empty answer means to keep
// waiting.
template <typename Ready>
YResult YSocketYUDP::waitOn(YUDPWakeup* wakeup, double timeout, YResult expired, Ready ready)
{
    std::unique_lock lock(mutex_);
    const double deadline = yudpSocketNow() + timeout;
    for (;;) {
        // Read before the state is looked at: a signal that comes between the look and the sleep
        // raises the generation, and `waitPast` then returns at once.
        const uint64_t seen = wakeup->generation();
        if (cancelled_) return kYResultCancelled;
        if (std::optional<YResult> decided = ready()) return *decided;
        // A negative timeout has no deadline; it sleeps in stretches of 60 seconds and looks again
        // after each. Since `ready` was asked first, a result that came just at the deadline still
        // counts.
        double remaining = timeout < 0 ? 60.0 : deadline - yudpSocketNow();
        if (remaining <= 0) return expired;
        if (YMonotonicClockIsReplaced()) remaining = std::min(remaining, kYSocketYUDPFakeClockSlice);
        // The handlers need the mutex to change the state and signal, so it must be free during
        // the sleep.
        lock.unlock();
        wakeup->waitPast(seen, remaining);
        lock.lock();
    }
}

// The caller holds the mutex. A listener counts as readable when a connection waits to be
// accepted.
YResult YSocketYUDP::readReady()
{
    switch (state_) {
    case kYUDPSocketStateConnected:
        return queue_->hasReadable() ? kYResultOK : kYResultSocketEmpty;
    case kYUDPSocketStateClosed:
        // What came before the peer's disconnect is read before the end.
        return queue_->hasReadable() ? kYResultOK : kYResultEOF;
    case kYUDPSocketStateListening:
        return accepted_.empty() ? kYResultSocketEmpty : kYResultOK;
    default:
        YLog(kYSocketYUDPTag, this, kYLogLevelDebug, "pollReadWithTimeout: state %d, failing", int(state_));
        // The error is set only in the failed state; a new or connecting socket has none and gives
        // the general failure.
        return error_ ? error_ : kYResultFail;
    }
}

YResult YSocketYUDP::pollReadWithTimeout(double timeout)
{
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return kYResultCancelled;
        const YResult first = readReady();
        // Only a usable socket with nothing to read goes on to wait. One that is still connecting
        // fails here at once, so the connection has to be awaited first.
        if (first != kYResultSocketEmpty || timeout == 0) return first;
    }
    return waitOn(readWakeup_, timeout, kYResultSocketEmpty, [this]() -> std::optional<YResult> {
        switch (state_) {
        case kYUDPSocketStateConnected:
        case kYUDPSocketStateListening: {
            const YResult ready = readReady();
            if (ready == kYResultSocketEmpty) return std::nullopt;
            return ready;
        }
        case kYUDPSocketStateClosed:
            return readReady();
        case kYUDPSocketStateFailed:
            YLog(kYSocketYUDPTag, this, kYLogLevelDebug, "pollReadWithTimeout: error state, failing");
            return error_;
        default:
            return std::nullopt;
        }
    });
}

// The caller holds the mutex. In progress means both still connecting and, when connected,
// whatever the stream answers while it has no room.
YResult YSocketYUDP::writeReady()
{
    switch (state_) {
    case kYUDPSocketStateClosed:
        return kYResultEOF;
    case kYUDPSocketStateConnected:
        return stream0_->canWrite();
    case kYUDPSocketStateConnecting:
        return kYResultSocketInProgress;
    case kYUDPSocketStateFailed:
        // Whether a wait began before the failure or after it, it hears why.
        return error_;
    default:
        YLog(kYSocketYUDPTag, this, kYLogLevelDebug, "pollWriteWithTimeout: state %d, failing", int(state_));
        return kYResultFail;
    }
}

YResult YSocketYUDP::pollWriteWithTimeout(double timeout)
{
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return kYResultCancelled;
        const YResult first = writeReady();
        if (first != kYResultSocketInProgress || timeout == 0) return first;
    }
    return waitOn(writeWakeup_, timeout, kYResultSocketInProgress, [this]() -> std::optional<YResult> {
        const YResult ready = writeReady();
        if (ready == kYResultSocketInProgress || ready == kYResultFail) return std::nullopt;
        return ready;
    });
}

YResult YSocketYUDP::waitReadableOrWritable(bool* outReadable, bool* outWritable, double)
{
    // Waiting for both directions at once is not supported; the flags are cleared so that a caller
    // who looks only at them sees neither.
    if (outReadable) *outReadable = false;
    if (outWritable) *outWritable = false;
    return kYResultFail;
}

YSmartPtr<YSocketEndpoint> YSocketYUDP::localEndpoint() const
{
    return datagram_->localEndpoint();
}

YSmartPtr<YSocketEndpoint> YSocketYUDP::peerEndpoint() const
{
    std::lock_guard lock(mutex_);
    return peer_;
}

int32_t YSocketYUDP::descriptor() const
{
    return datagram_->descriptor();
}

uint64_t YSocketYUDP::totalBytesWritten() const
{
    std::lock_guard lock(mutex_);
    // A listener has no sender, so its total stays 0.
    return sender_ ? sender_->bytesTaken() : 0;
}

YResult YSocketYUDP::setTTL(int32_t)
{
    return kYResultNotImplemented;
}

YResult YSocketYUDP::ttl(int32_t*) const
{
    return kYResultNotImplemented;
}

void YSocketYUDP::close()
{
    std::unique_lock lock(mutex_);
    if (cancelled_) return;
    cancelled_ = true;
    // Woken before the linger, so that threads blocked in a poll return cancelled at once instead
    // of sitting through it.
    readWakeup_->signal();
    writeWakeup_->signal();
    // The state stays connected meanwhile, because `receivedAck` drops acknowledgements in any
    // other state and the sender could then never drain. `sendTo` already refuses new bytes, as
    // the cancelled flag is set.
    lingerLocked(&lock);
    disconnect();
}

// Called with the mutex held and returns with it held, but frees it during each sleep. A
// disconnect or failure in between changes the state and ends the wait as well.
void YSocketYUDP::lingerLocked(std::unique_lock<YMutexInline>* lock)
{
    // Acknowledgements wake the write waiters, so the wait ends as soon as the last one came.
    const double deadline = yudpSocketNow() + kCloseLinger;
    while (state_ == kYUDPSocketStateConnected && sender_ && !sender_->isDrained()) {
        const uint64_t seen = writeWakeup_->generation();
        double remaining = deadline - yudpSocketNow();
        if (remaining <= 0) {
            YLog(kYSocketYUDPTag, this, kYLogLevelInfo, "close: the peer did not acknowledge everything within %.0f s", kCloseLinger);
            return;
        }
        if (YMonotonicClockIsReplaced()) remaining = std::min(remaining, kYSocketYUDPFakeClockSlice);
        lock->unlock();
        writeWakeup_->waitPast(seen, remaining);
        lock->lock();
    }
}

// The caller holds the mutex. Only a connected socket tells its peer; in other states this does
// nothing.
void YSocketYUDP::disconnect()
{
    if (state_ != kYUDPSocketStateConnected) return;
    // Goes straight to the datagram socket, not through the sender, which is cancelled just below.
    sendControl(kYUDPPacketDisconnect, peer_);
    state_ = kYUDPSocketStateClosed;
    // Nothing more goes to the peer; the thread ends without being waited for here.
    if (sender_) sender_->cancel();
}

// Sends one control packet once, without a retry or a report of failure. A lost accept is made
// good when the request comes again and `acceptRequest` answers it anew.
void YSocketYUDP::sendControl(uint8_t type, const YSocketEndpoint* to)
{
    YUDPPacket packet;
    packet.type = type;
    std::memcpy(packet.signature, kYUDPSignature, sizeof kYUDPSignature);
    packet.receiveWindow = uint32_t(kReceiveCapacity);
    uint8_t wire[kYUDPConnectSize];
    size_t length = 0;
    if (YUDPPacket::serialize(packet, wire, sizeof wire, &length) != kYResultOK) return;
    uint64_t count = 0;
    datagram_->write(wire, length, &count, to);
}

YResult YSocketYUDP::listen(int32_t backlog)
{
    YSmartPtr<YUDPReceiver> receiver;
    {
        std::lock_guard lock(mutex_);
        if (state_ != kYUDPSocketStateNew || cancelled_) return kYResultFail;
        state_ = kYUDPSocketStateListening;
        // A backlog of 0 or less still lets one connection wait.
        backlog_ = std::max(backlog, 1);
        // Without a peer, the receiver serves datagrams from all senders.
        receiver_ = YMake<YUDPReceiver>(datagram_, this, nullptr);
        receiver = receiver_;
    }
    return receiver->start();
}

YResult YSocketYUDP::accept(YSmartPtr<YSocket>* inOutSocket)
{
    std::lock_guard lock(mutex_);
    // Does not block: with nothing waiting it fails, so callers wait with `pollReadWithTimeout`
    // first.
    if (state_ != kYUDPSocketStateListening || accepted_.empty()) return kYResultFail;
    if (inOutSocket) *inOutSocket = accepted_.front();
    // The oldest connection goes first, and taking it frees a place in the backlog.
    accepted_.erase(accepted_.begin());
    return kYResultOK;
}

int32_t YSocketYUDP::poll(int32_t requestedEvents)
{
    return pollEvents(requestedEvents);
}

int32_t YSocketYUDP::pollEvents(int32_t requestedEvents)
{
    std::lock_guard lock(mutex_);
    int32_t events = 0;
    // A timeout of 0 only looks. Nothing to read sets no bit, the end of the stream sets the end
    // bit and other failures set the error bit.
    if (requestedEvents & kYRunLoopEventRead) {
        const YResult read = pollReadWithTimeout(0);
        if (read == kYResultEOF) events |= kYRunLoopEventEnd;
        else if (read == kYResultOK) events |= kYRunLoopEventRead;
        else if (read != kYResultSocketEmpty) {
            YLog(kYSocketYUDPTag, this, kYLogLevelDebug, "YSocketYUDP::pollEvents read error %d", int(read));
            events |= kYRunLoopEventError;
        }
    }
    // While connecting no bit is set, so a run loop that asks for writing hears when the
    // connection stands. On a closed socket with unread data, asking for both gives read and end
    // together: the data has to be drained before the end is acted on.
    if (requestedEvents & kYRunLoopEventWrite) {
        const YResult write = pollWriteWithTimeout(0);
        if (write == kYResultEOF) events |= kYRunLoopEventEnd;
        else if (write == kYResultOK) events |= kYRunLoopEventWrite;
        else if (write != kYResultSocketInProgress) {
            YLog(kYSocketYUDPTag, this, kYLogLevelDebug, "YSocketYUDP::pollEvents write error %d", int(write));
            events |= kYRunLoopEventError;
        }
    }
    return events;
}

YResult YSocketYUDP::readFromChannel(uint8_t* channel, void* buffer, uint64_t capacity, uint64_t* count)
{
    if (count) *count = 0;
    YSmartPtr<YUDPSender> sender;
    bool connected = false;
    {
        std::lock_guard lock(mutex_);
        if (state_ == kYUDPSocketStateFailed) return error_;
        connected = state_ == kYUDPSocketStateConnected;
        // A closed socket may still be read, for what arrived before the peer's disconnect; a
        // cancelled one may not.
        if ((!connected && state_ != kYUDPSocketStateClosed) || cancelled_) return kYResultFail;
        // The copy keeps the sender alive while it is used without the mutex.
        sender = sender_;
    }
    // The copy runs outside the socket's mutex, so that the receiver's thread hands over the
    // next packets meanwhile; the queue locks itself.
    uint64_t got = 0;
    bool prepared = false;
    YUDPPacket ack;
    queue_->read(channel, buffer, capacity, &got, &prepared, &ack);
    YResult result = kYResultOK;
    // After the peer's disconnect nothing more goes to it; reads drain what arrived.
    if (!connected && got == 0) return kYResultFail;
    // Reading made room, and the queue may have prepared a packet that tells the peer so.
    if (prepared && connected) result = sender->sendAck(&ack, false, true);
    // A failed send is reported only when no bytes were read; otherwise the caller would lose the
    // count of bytes already taken from the queue.
    if (got == 0) return result < 0 ? result : kYResultSocketEmpty;
    addBytesRead(got);
    if (count) *count = got;
    // The bytes are the reader's now; a window update that could not go is sent again later.
    return kYResultOK;
}

// Looks at no state and takes no mutex here; the queue does its own locking.
YResult YSocketYUDP::readMessage(uint16_t* channel, uint32_t* flags, YSmartPtr<YMutableData>* data)
{
    return queue_->readMessage(channel, flags, data);
}

YSmartPtr<YOutputStream> YSocketYUDP::destStreamForChannel(uint8_t channel)
{
    std::lock_guard lock(mutex_);
    if (!sender_) return nullptr;
    // Shares the write wake-up and the size limit with channel 0, so a signal for one channel
    // wakes writers of the others, which then look again.
    return sender_->destStreamForChannel(channel, writeWakeup_, kStreamLimit);
}

YResult YSocketYUDP::writeMessage(uint16_t channel, const void* bytes, uint64_t length, double time)
{
    std::lock_guard lock(mutex_);
    if (!sender_) return kYResultFail;
    sender_->writeMessage(channel, bytes, length, time);
    // Means that the message was handed to the sender, not that it arrived.
    return kYResultOK;
}

YNetworkRateInfo YSocketYUDP::rateInfo()
{
    std::lock_guard lock(mutex_);
    if (!sender_) return YNetworkRateInfo{};
    return sender_->rateInfo();
}

YResult YSocketYUDP::enableReadEncryption(const YData* key)
{
    YLog(kYSocketYUDPTag, this, kYLogLevelDebug, "enabling read encryption");
    // The queue exists from construction on, so a read key can be set before the connection is
    // made.
    return queue_->setDecryptionKey(key);
}

YResult YSocketYUDP::enableWriteEncryption(const YData* key)
{
    YLog(kYSocketYUDPTag, this, kYLogLevelDebug, "enabling write encryption");
    std::lock_guard lock(mutex_);
    // A key of 15 bytes is refused and the earlier one stays in use; a null key passes and clears
    // the kept one.
    if (key && key->length() < 16) return kYResultInvalidArguments;
    // A copy, so later changes to the caller's data do not reach it. It is kept for `makeSender`
    // in case there is no sender yet.
    writeKey_ = key ? YData::dataWithBytes(key->bytes(), key->length()) : nullptr;
    return sender_ ? sender_->setEncryptionKey(writeKey_) : kYResultOK;
}

YUDPSocketState YSocketYUDP::state() const
{
    std::lock_guard lock(mutex_);
    return state_;
}

YResult YSocketYUDP::error() const
{
    std::lock_guard lock(mutex_);
    return error_;
}

YSmartPtr<YUDPSender> YSocketYUDP::sender() const
{
    std::lock_guard lock(mutex_);
    return sender_;
}

void YSocketYUDP::receivedConnectRequest(const YUDPPacket& packet, YSocketEndpoint* from)
{
    YSmartPtr<YSocketYUDP> socket = acceptRequest(packet, from);
    if (!socket) return;
    // On the receiver's thread, which holds the receiver's mutex already; the socket's own is
    // not held here, as it ranks below.
    receiver_->addTarget(socket, from);
    // Signalled at once and not at the end of the batch, as a waiting `accept` caller depends on
    // it.
    readWakeup_->signal();
}

// Answers a connect request and returns the new socket, or null when none was made. The mutex is
// free again on return, which the caller needs before it turns to the receiver.
YSmartPtr<YSocketYUDP> YSocketYUDP::acceptRequest(const YUDPPacket& packet, YSocketEndpoint* from)
{
    std::lock_guard lock(mutex_);
    YSmartPtr<YString> text = from->description();
    const char* name = text ? text->UTF8String() : "";
    // The peer asks again although the connection stands, for instance because the accept was
    // lost. It gets another accept, and no second socket is made.
    if (state_ == kYUDPSocketStateConnected) {
        YLog(kYSocketYUDPTag, this, kYLogLevelDebug, "conn request onto connected %d from %s",
             int(packet.attemptNumber), name);
        sendControl(kYUDPPacketConnectAccept, from);
        return nullptr;
    }
    if (state_ != kYUDPSocketStateListening || cancelled_) {
        YLog(kYSocketYUDPTag, this, kYLogLevelDebug, "connect request in wrong %d state", int(state_));
        sendControl(kYUDPPacketConnectReject, from);
        return nullptr;
    }
    // Each accepted socket runs a thread: without a bound, anyone who can send datagrams here
    // could make threads without end.
    if (accepted_.size() >= size_t(backlog_)) {
        YLog(kYSocketYUDPTag, this, kYLogLevelDebug, "backlog full, rejecting %s", name);
        sendControl(kYUDPPacketConnectReject, from);
        return nullptr;
    }
    YLog(kYSocketYUDPTag, this, kYLogLevelDebug, "conn request %d from %s", int(packet.attemptNumber), name);
    // The window in the request is the peer's free receive space and bounds what the new socket's
    // sender may have in flight.
    YSmartPtr<YSocketYUDP> socket(new YSocketYUDP(datagram_, receiver_, from, packet.receiveWindow));
    accepted_.push_back(socket);
    // Sent once the socket and its sender exist, so the peer is not told of a connection that is
    // not there yet.
    sendControl(kYUDPPacketConnectAccept, from);
    return socket;
}

void YSocketYUDP::receivedConnectAccept(const YUDPPacket& packet, YSocketEndpoint*)
{
    std::lock_guard lock(mutex_);
    // A repeated accept ends here, so the sender is not told twice that the connection stands.
    if (state_ != kYUDPSocketStateConnecting) {
        YLog(kYSocketYUDPTag, this, kYLogLevelDebug, "wrong state for connAccepted");
        return;
    }
    // Replaces the window assumed in `connect`, before the sender hears that the connection is
    // accepted.
    sender_->setPeerWindow(packet.receiveWindow);
    sender_->connectAccepted();
    state_ = kYUDPSocketStateConnected;
    // Ends the wait in `waitForConnect`.
    writeWakeup_->signal();
}

void YSocketYUDP::receivedConnectReject(const YUDPPacket&, YSocketEndpoint*)
{
    std::lock_guard lock(mutex_);
    // A late or stray rejection must not break a connection that already stands.
    if (state_ != kYUDPSocketStateConnecting) return;
    state_ = kYUDPSocketStateFailed;
    error_ = kYResultSocketConnectionRefused;
    sender_->cancel();
    readWakeup_->signal();
    writeWakeup_->signal();
}

void YSocketYUDP::receivedData(YUDPPacket* packet)
{
    YSmartPtr<YUDPSender> sender;
    {
        std::lock_guard lock(mutex_);
        // Data that comes before the accept or after the end is dropped without an
        // acknowledgement.
        if (state_ != kYUDPSocketStateConnected) {
            YLog(kYSocketYUDPTag, this, kYLogLevelDebug, "wrong state %d for data receive", int(state_));
            return;
        }
        sender = sender_;
    }
    // The queue and the sender lock themselves: with the socket's mutex free, the reader's polls
    // and reads do not wait for the acknowledgement's send. A reader's wait takes the generation
    // before it looks at the queue, so the signal after the packets went in is never lost.
    bool readable = false;
    bool now = false;
    YUDPPacket ack;
    // Takes the packet in and fills in the acknowledgement that is sent next.
    queue_->receive(packet, &readable, &ack, &now);
    sender->sendAck(&ack, now, false);
    // Only ever set here and never cleared, since an earlier packet of the batch may have set it.
    // It needs no mutex, as the handlers run on the receiver's thread.
    if (readable) readableInBatch_ = true;
}

void YSocketYUDP::receivedAck(const YUDPPacket& packet)
{
    std::lock_guard lock(mutex_);
    if (state_ != kYUDPSocketStateConnected) return;
    // Handled on the sender's thread, which signals the write wake-up when the last packet is
    // acknowledged, for a close that lingers.
    sender_->postAck(packet);
}

void YSocketYUDP::receivedDisconnect(const YUDPPacket&)
{
    std::lock_guard lock(mutex_);
    // A listener is not tied to one peer, so a disconnect does not end it.
    if (state_ == kYUDPSocketStateListening) {
        YLog(kYSocketYUDPTag, this, kYLogLevelDebug, "wrong state %d for disconnect", int(state_));
    } else if (state_ != kYUDPSocketStateFailed) {
        state_ = kYUDPSocketStateClosed;
        if (sender_) sender_->cancel();
    }
    // Both sides are woken: readers drain what is left and then get the end, writers get the end
    // at once.
    readWakeup_->signal();
    writeWakeup_->signal();
}

void YSocketYUDP::receivedShift(const YUDPPacket& packet)
{
    std::lock_guard lock(mutex_);
    if (state_ != kYUDPSocketStateConnected) return;
    bool readable = false;
    YUDPPacket ack;
    queue_->shiftTo(packet, &readable, &ack);
    // A shift can make data readable just as a packet can, and the wake-up waits for the end of
    // the batch in the same way.
    if (readable) readableInBatch_ = true;
    sender_->sendAck(&ack, false, false);
}

void YSocketYUDP::receivedBatch()
{
    // Once for the batch: woken for its first packet, a reader took that one from under the
    // receiver's hands, often on the receiver's own processor, and waited again for the next.
    if (!readableInBatch_) return;
    // Cleared first, so that the next batch wakes readers only for its own data.
    readableInBatch_ = false;
    readWakeup_->signal();
}

void YSocketYUDP::receiverFailed(YResult code)
{
    YLog(kYSocketYUDPTag, this, kYLogLevelDebug, "receiver failed %d", int(code));
    failConnection(code);
}

void YSocketYUDP::senderFailed(YResult code)
{
    YLog(kYSocketYUDPTag, this, kYLogLevelDebug, "sender failed %d", int(code));
    failConnection(code);
}

// Both the receiver's and the sender's failures end here, so the first one decides which error is
// kept.
void YSocketYUDP::failConnection(YResult code)
{
    std::lock_guard lock(mutex_);
    // Closed and failed are final: a late report changes neither.
    if (state_ == kYUDPSocketStateClosed || state_ == kYUDPSocketStateFailed) return;
    state_ = kYUDPSocketStateFailed;
    // A timeout is turned into the connection timeout code; other codes are kept as they came.
    error_ = code == kYResultTimeout ? kYResultRFBClientConnectionTimeout : code;
    // Cancelled rather than stopped, because cancelling does not wait for the sender's thread, and
    // the report may come from the sender itself.
    if (sender_) sender_->cancel();
    readWakeup_->signal();
    YLog(kYSocketYUDPTag, this, kYLogLevelDebug, "ww6");
    // State and error are set before both signals, so woken waiters find the failure and return
    // its code.
    writeWakeup_->signal();
}
