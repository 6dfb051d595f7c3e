#pragma once
// The receive side of one YUDP connection: data and message packets put back in sequence order,
// stream bytes read from the in-order prefix, whole messages read from anywhere in the queue,
// and the acknowledgements that tell the peer the cumulative point, the ranges held beyond it
// and the free window.
//
// A packet that would take the buffered bytes beyond twice the capacity is dropped like a
// duplicate (and acknowledged the same), so a peer that ignores the advertised window cannot
// make the queue hold more. Every operation takes the queue's mutex.

#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "ZoduDideruz/YUDP/YUDPBufferPool.h"
#include "ZoduDideruz/YUDP/YUDPPacket.h"
#include "ZoduDideruz/YUDP/YUDPRing.h"

#include <cstdint>

class YAESCryptorCBC;
class YData;
class YMutableData;

class YUDPRecvQueue : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr uint64_t kDefaultCapacity = 1048576;

    explicit YUDPRecvQueue(uint64_t maximumPacketSize = kYUDPMaximumPacketSize, uint64_t capacity = kDefaultCapacity);
    ~YUDPRecvQueue() override;
    void* cast(YClassName name) const override;

    // A data or message packet (decrypted in place when a key is set). *readable: something can
    // be read now; *acknowledgeNow: the acknowledgement written into `ack` should go at once.
    void receive(YUDPPacket* packet, bool* readable, YUDPPacket* ack, bool* acknowledgeNow);
    // Gives up waiting for every number up to the shift point.
    void shiftTo(const YUDPPacket& shift, bool* readable, YUDPPacket* ack);
    // Copies stream bytes of the in-order prefix. With a channel slot, the first data packet
    // read fixes the channel (stored in the slot) and one of another channel ends the read.
    // *ackPrepared: `ack` holds an acknowledgement of the window the read opened.
    void read(uint8_t* channel, void* buffer, uint64_t capacity, uint64_t* count, bool* ackPrepared,
              YUDPPacket* ack);
    // The first whole message in queue order: 0 with its channel, flags 0 and the bytes (the
    // queue's own buffer, reused by the next call), or -102 when there is none.
    YResult readMessage(uint16_t* channel, uint32_t* flags, YSmartPtr<YMutableData>* data);
    bool hasReadable();
    // Capacity minus the buffered bytes, 0 when over.
    uint64_t freeWindow();
    // A copy of the key (its first 16 bytes make the cryptor), or null for none. -5 for a key
    // shorter than 16 bytes (the queue then has none).
    YResult setDecryptionKey(const YData* key);

    uint16_t nextExpected();
    size_t storedCount();
    int64_t bufferedBytes();
    size_t buffersAllocated();

private:
    struct Element {
        YUDPPacket packet;
        uint32_t offset = 0; // bytes of the payload already read
        bool delivered = false;
    };

    bool insert(const YUDPPacket& packet);
    void extendPrefix();
    void buildAck(YUDPPacket* ack) const;
    void advance();
    bool hasReadableLocked() const;
    uint64_t freeWindowLocked() const;
    // The first and last queue index of the first whole undelivered message.
    bool findMessage(size_t* first, size_t* last) const;
    void dropFront();
    uint16_t seqAt(size_t index) const { return queue_[index]->packet.sequenceNumber; }

    YMutexInline mutex_;
    uint64_t maximumPacketSize_;
    YUDPBufferPool<Element> buffers_;
    YUDPRing<Element*> queue_;
    // The leading elements whose numbers run on without a gap from the next expected one.
    size_t prefix_ = 0;
    // Undelivered message fragments held, so that only queues with some look for messages.
    size_t undeliveredFragments_ = 0;
    uint16_t nextExpected_ = 1;
    uint64_t capacity_;
    int64_t buffered_ = 0;
    uint16_t echo_ = 0;
    YSmartPtr<YMutableData> message_;
    YSmartPtr<YData> key_;
    YSmartPtr<YAESCryptorCBC> cryptor_;
};
