/*
 * Holds received packets in a ring sorted by sequence number, without duplicates, and tracks the
 * length of its leading gapless run, the prefix. receive() decrypts and inserts; read() takes
 * stream bytes out of the prefix, while readMessage() may take a message from behind a gap. Both
 * mark finished elements as delivered, and advance() then drops those at the front and moves the
 * next expected number on. shiftTo() skips numbers without waiting for them. The public operations
 * lock the mutex and the private helpers expect it held, so a helper must not call a locking
 * method.
 */
#include "ZoduDideruz/YUDP/YUDPRecvQueue.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableData.h"
#include "ZoduDideruz/Crypto/YAESCryptorCBC.h"

#include <cstring>
#include <mutex>

namespace {

constexpr const char* kYUDPRecvQueueTag = "YUDPRecvQueue";
constexpr uint64_t kYUDPRecvQueueMessageBuffer = 32768;
// Accepted numbers lie 0 to 32766 ahead of the next expected one, less than half the 16-bit
// circle, so the order between held numbers stays unambiguous. With 2 expected, 32768 is taken and
// 32769 dropped.
constexpr uint16_t kYUDPRecvQueueFarthestAhead = 32767;

} // namespace

const YClassName YUDPRecvQueue::kClassName = "YUDPRecvQueue";

YUDPRecvQueue::YUDPRecvQueue(uint64_t maximumPacketSize, uint64_t capacity)
    : maximumPacketSize_(maximumPacketSize), capacity_(capacity),
      message_(YMutableData::dataWithCapacity(kYUDPRecvQueueMessageBuffer))
{
}

YUDPRecvQueue::~YUDPRecvQueue() = default;

void* YUDPRecvQueue::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YResult YUDPRecvQueue::setDecryptionKey(const YData* key)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // Cleared before the length check, so a key that is too short leaves no key instead of the old
    // one. Packets already held were decrypted on arrival and are unaffected.
    key_ = nullptr;
    cryptor_ = nullptr;
    if (!key) return kYResultOK;
    if (key->length() < 16) return kYResultInvalidArguments;
    key_ = YData::dataWithBytes(key->bytes(), key->length());
    cryptor_ = YAESCryptorCBC::cryptorWithKey(key_->bytes(), 128, kYUDPInitialisationVector);
    return kYResultOK;
}

void YUDPRecvQueue::receive(YUDPPacket* packet, bool* readable, YUDPPacket* ack, bool* acknowledgeNow)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    *readable = false;
    *acknowledgeNow = false;
    // An empty payload is answered at once and not inserted, whatever its sequence number. The
    // length is tested again after decryption, which works in place and may change it. A dropped
    // packet leaves *readable false even when older bytes wait.
    if (packet->payloadLength == 0) {
        *acknowledgeNow = true;
    } else if (cryptor_ && YUDPPacket::decrypt(packet, cryptor_) != kYResultOK) {
        YLog(kYUDPRecvQueueTag, this, kYLogLevelDebug, "packet %d failed to decrypt", int(packet->sequenceNumber));
    } else if (packet->payloadLength == 0) {
        *acknowledgeNow = true;
    } else if (insert(*packet)) {
        *readable = hasReadableLocked();
    }
    // Done for dropped packets too: the peer is told the current state again, with the
    // transmission number of the packet that caused the answer.
    echo_ = packet->transmissionNumber;
    buildAck(ack);
}

bool YUDPRecvQueue::insert(const YUDPPacket& packet)
{
    // The 16-bit difference below wraps, so one comparison catches both cases: with 1 expected,
    // number 0 is 65535 ahead and dropped.
    const uint16_t seq = packet.sequenceNumber;
    // Before the next expected number, or so far ahead that serial order no longer holds
    // between it and the packets already held.
    if (uint16_t(seq - nextExpected_) >= kYUDPRecvQueueFarthestAhead) return false;
    // Beyond what a sender keeping to the window can have outstanding; the packet that fills
    // the gap at the front still goes in, since without it nothing held can be read.
    const bool fillsFront = seq == nextExpected_ && prefix_ == 0;
    if (buffered_ + int64_t(packet.payloadLength) > int64_t(2 * capacity_) && !fillsFront) return false;
    // Nearly every packet belongs at the end: look from there.
    size_t at = queue_.size();
    // With 4, 5 and 7 held, 6 steps back over 7 and stops behind 5. Delivered elements still in
    // the queue count as duplicates as well.
    while (at > 0) {
        const uint16_t before = seqAt(at - 1);
        if (before == seq) return false;
        if (YUDPPacket::seqAfter(seq, before)) break;
        --at;
    }
    Element* element = buffers_.take();
    element->packet.copyFrom(packet);
    // An element from the pool may have been used before, so its read state is set anew.
    element->offset = 0;
    element->delivered = false;
    queue_.insert(at, element);
    buffered_ += packet.payloadLength;
    if (YUDPPacket::isMessage(packet.type)) ++undeliveredFragments_;
    // Only an element directly behind the prefix can lengthen it; one farther back leaves the gap
    // open.
    if (at == prefix_) extendPrefix();
    return true;
}

void YUDPRecvQueue::extendPrefix()
{
    // With 1 expected and 1, 2, 4, 5, 7 held, the prefix is 2. When 3 arrives it grows to 5 and
    // stops at 7, where 6 would have to be.
    while (prefix_ < queue_.size() && seqAt(prefix_) == uint16_t(nextExpected_ + prefix_))
        ++prefix_;
}

void YUDPRecvQueue::buildAck(YUDPPacket* ack) const
{
    ack->type = kYUDPPacketAck;
    // The last number of the prefix, whether read or not: 1 expected with a prefix of 2 gives 2,
    // and so does 3 expected with an empty prefix.
    ack->sequenceNumber = uint16_t(nextExpected_ + prefix_ - 1);
    ack->transmissionNumber = echo_;
    ack->arrivalTimeMs = 0;
    ack->sendTimeMs = 0;
    const uint64_t free = freeWindowLocked();
    ack->receiveWindow = uint32_t(free > UINT32_MAX ? UINT32_MAX : free);
    // 16-bit values, written in pairs while fewer than the limit have been written (and while
    // the record has room).
    const uint64_t limit = maximumPacketSize_ > kYUDPAckHeaderSize ? (maximumPacketSize_ - kYUDPAckHeaderSize) / 2 : 0;
    uint32_t ranges = 0;
    size_t at = prefix_;
    // When the space ends, the ranges farthest ahead are left out.
    while (at < queue_.size() && 2 * ranges < limit && 4 * (ranges + 1) <= kYUDPPayloadCapacity) {
        const uint16_t first = seqAt(at);
        uint16_t last = first;
        // Leaves `at` on the first element of the next range. The cast lets a range run over the
        // wrap, as in 65535 to 0.
        while (++at < queue_.size() && seqAt(at) == uint16_t(last + 1))
            last = seqAt(at);
        ack->setAckRange(ranges++, first, last);
    }
    ack->payloadLength = 4 * ranges;
}

uint64_t YUDPRecvQueue::freeWindow()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return freeWindowLocked();
}

uint64_t YUDPRecvQueue::freeWindowLocked() const
{
    // Up to twice the capacity can be held, and the plain unsigned difference would then wrap to a
    // huge window.
    return buffered_ >= 0 && uint64_t(buffered_) < capacity_ ? capacity_ - uint64_t(buffered_) : 0;
}

bool YUDPRecvQueue::hasReadable()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return hasReadableLocked();
}

bool YUDPRecvQueue::hasReadableLocked() const
{
    for (size_t i = 0; i < prefix_; ++i) {
        const Element* element = queue_[i];
        if (!element->delivered && element->packet.type == kYUDPPacketData) return true;
    }
    size_t first = 0;
    size_t last = 0;
    return undeliveredFragments_ > 0 && findMessage(&first, &last);
}

bool YUDPRecvQueue::findMessage(size_t* first, size_t* last) const
{
    for (size_t i = 0; i < queue_.size(); ++i) {
        const Element* start = queue_[i];
        if (start->delivered) continue;
        const uint8_t type = start->packet.type;
        if (type == kYUDPPacketMessageWhole) {
            *first = *last = i;
            return true;
        }
        if (type != kYUDPPacketMessageFirst) continue;
        const uint16_t channel = start->packet.channel;
        // A missing number ends the search from this start, since it may be one of the message's
        // fragments: 6 first and 8 last give nothing until 7 is there.
        for (size_t j = i + 1; j < queue_.size() && seqAt(j) == uint16_t(seqAt(j - 1) + 1); ++j) {
            const YUDPPacket& inner = queue_[j]->packet;
            // Stream bytes and other channels' fragments may lie between the fragments.
            if (!YUDPPacket::isMessage(inner.type) || inner.channel != channel) continue;
            if (inner.type == kYUDPPacketMessageMiddle) continue;
            if (inner.type == kYUDPPacketMessageLast) {
                *first = i;
                *last = j;
                return true;
            }
            // Another first or whole packet of the channel: the message begun at i cannot be
            // completed, and the outer loop goes on to later starts.
            break;
        }
    }
    return false;
}

void YUDPRecvQueue::read(uint8_t* channel, void* buffer, uint64_t capacity, uint64_t* count, bool* ackPrepared,
                         YUDPPacket* ack)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    *count = 0;
    *ackPrepared = false;
    if (capacity == 0) return;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t copied = 0;
    bool touched = false;
    bool channelFixed = false;
    for (size_t i = 0; i < prefix_ && copied < capacity; ++i) {
        Element* element = queue_[i];
        // Message fragments do not hold up the stream. They set `touched` too, so a read can copy
        // nothing and still prepare an acknowledgement.
        if (element->delivered || element->packet.type != kYUDPPacketData) {
            touched = true;
            continue;
        }
        if (channel) {
            const uint8_t own = uint8_t(element->packet.channel);
            if (!channelFixed) {
                *channel = own;
                channelFixed = true;
            } else if (own != *channel) {
                break;
            }
        }
        const uint64_t available = element->packet.payloadLength - element->offset;
        const uint64_t take = available < capacity - copied ? available : capacity - copied;
        std::memcpy(out + copied, element->packet.payload + element->offset, take);
        copied += take;
        buffered_ -= int64_t(take);
        // The rest stays for the next read: taking 10 bytes of 100 moves the offset to 10 and
        // keeps the element undelivered.
        if (take < available) {
            element->offset += uint32_t(take);
            break;
        }
        element->delivered = true;
        touched = true;
    }
    *count = copied;
    if (!touched) return;
    // buffered_ is already lowered, so the window is the new one. advance() raises nextExpected_
    // and shortens prefix_ by the same amount, which leaves the acknowledged numbers as they are.
    buildAck(ack);
    advance();
    *ackPrepared = true;
}

YResult YUDPRecvQueue::readMessage(uint16_t* channel, uint32_t* flags, YSmartPtr<YMutableData>* data)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    size_t first = 0;
    size_t last = 0;
    if (undeliveredFragments_ == 0 || !findMessage(&first, &last)) return kYResultSocketEmpty;
    const uint16_t messageChannel = queue_[first]->packet.channel;
    message_->setLength(0);
    for (size_t i = first; i <= last; ++i) {
        Element* element = queue_[i];
        YUDPPacket& fragment = element->packet;
        if (!YUDPPacket::isMessage(fragment.type) || fragment.channel != messageChannel) continue;
        message_->appendBytes(fragment.payload, fragment.payloadLength);
        buffered_ -= int64_t(fragment.payloadLength);
        // Marked, not removed: behind a gap the element must still appear in the acknowledged
        // ranges and catch repeats.
        element->delivered = true;
        --undeliveredFragments_;
    }
    if (channel) *channel = messageChannel;
    if (flags) *flags = 0;
    if (data) *data = message_;
    advance();
    return kYResultOK;
}

void YUDPRecvQueue::dropFront()
{
    // The byte and fragment counts, the prefix and the next expected number are left to the
    // caller.
    Element* element = queue_.front();
    queue_.popFront();
    buffers_.giveBack(element);
}

void YUDPRecvQueue::advance()
{
    size_t moved = 0;
    // With 1 expected, a prefix of 5 and the first 3 delivered, 4 is expected next and the prefix
    // is 2. The bound also keeps front() off an empty queue.
    while (moved < prefix_ && queue_.front()->delivered) {
        dropFront();
        ++moved;
    }
    prefix_ -= moved;
    nextExpected_ = uint16_t(nextExpected_ + moved);
}

void YUDPRecvQueue::shiftTo(const YUDPPacket& shift, bool* readable, YUDPPacket* ack)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    const uint16_t point = shift.shiftPoint();
    YLog(kYUDPRecvQueueTag, this, kYLogLevelDebug, "got shiftSeqNum %d", int(point));
    if (!YUDPPacket::seqAfter(nextExpected_, point)) {
        while (!queue_.empty() && !YUDPPacket::seqAfter(seqAt(0), point)) {
            Element* element = queue_.front();
            if (!element->delivered) {
                // Bytes already read were subtracted by read(), so only the rest is taken off.
                buffered_ -= int64_t(element->packet.payloadLength - element->offset);
                if (YUDPPacket::isMessage(element->packet.type)) --undeliveredFragments_;
            }
            dropFront();
        }
        nextExpected_ = uint16_t(point + 1);
        // Packets held behind the point may now be in order: with 12 held, a shift to 11 gives a
        // prefix of 1.
        prefix_ = 0;
        extendPrefix();
    }
    *readable = hasReadableLocked();
    // The shift's transmission number holds the point, so its sequence number is echoed instead.
    echo_ = shift.sequenceNumber;
    buildAck(ack);
}

// Moves on when packets are consumed or skipped, not when they arrive, so it can lie behind the
// acknowledged point.
uint16_t YUDPRecvQueue::nextExpected()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return nextExpected_;
}

size_t YUDPRecvQueue::storedCount()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return queue_.size();
}

int64_t YUDPRecvQueue::bufferedBytes()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return buffered_;
}

size_t YUDPRecvQueue::buffersAllocated()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return buffers_.allocated();
}
