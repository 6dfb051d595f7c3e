#pragma once
// Encrypts a byte stream for the wire with AES-128 in one CBC chain (zero vector) per key: first
// a block of 16 random bytes, then packets of a 2-byte big-endian payload length (at most
// 32766), the payload and random filler up to the next multiple of 16.
//
// Writers on several threads take turns: each write, blocking or asynchronous, encrypts and hands
// on all its packets before the next one starts, so the packets leave in the order of the one
// CBC chain and the packet buffer is never filled while it is being sent. A blocking write lets
// go of the stream's state while the destination writes, so cancel and setKey never wait for
// it. Asynchronous writes hand each packet to the destination's asynchronous write, which queues
// a copy.

#include "RizuDuvadudova/MOutputStreamAsyncWrite.h"
#include "RizuDuvadudova/MSubstreamInfo.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YOutputStream.h"

#include <cstdint>

class YAESCryptorCBC;
class YData;
class YInputStream;

inline constexpr uint64_t kYCryptStreamMaxPacketPayload = 32766;

class YCryptOutputStream : public YOutputStream, public MOutputStreamAsyncWrite, public MSubstreamInfo {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // Random bytes come from the registered random stream.
    explicit YCryptOutputStream(YOutputStream* destination);
    // Random bytes come from the given stream (retained).
    YCryptOutputStream(YOutputStream* destination, YInputStream* randomSource);
    ~YCryptOutputStream() override;
    void* cast(YClassName name) const override;

    // A 16-byte key starts a new chain (the random first block is sent again); -5 for another
    // length (the earlier key stays).
    YResult setKey(const YData* key);
    // 0 when every byte was sent (nothing at all for 0 bytes); -1 without a key or when no
    // random bytes come; the destination's failure otherwise (earlier packets were sent).
    YResult write(const void* bytes, uint64_t length) override;
    void cancel() override;
    // As write, but each packet goes to the destination's asynchronous write with the run loop
    // and completion given here (the completion reports once, when all of them are out); 0 for
    // 0 bytes, the completion reporting as soon as the destination's queue is empty. -1 without
    // a key, when no random bytes come or for a destination without asynchronous writes; the
    // destination's failure otherwise (earlier packets stay queued).
    YResult writeAsync(YRunLoop* runLoop, const void* bytes, uint64_t length,
                       Completion* completion) override;
    // The destination's cancel of its asynchronous write.
    void cancelAsyncWrite() override;
    YSmartPtr<YOutputStream> destinationStream() const;
    YSmartPtr<YStream> substream() const override;

private:
    // Builds the ciphertext of one packet in the packet buffer.
    YResult encryptPacket(const uint8_t* bytes, uint64_t length);
    YResult randomBytes(uint8_t* buffer, uint64_t length);

    YSmartPtr<YAESCryptorCBC> cryptor_;
    YSmartPtr<YOutputStream> destination_;
    // The destination's asynchronous-write part (kept alive by destination_), or null.
    MOutputStreamAsyncWrite* asyncDestination_ = nullptr;
    YSmartPtr<YMutableData> packet_ = YMutableData::dataWithCapacity(32768);
    // Held by one write from its first packet to its last; taken before the state mutex.
    YMutexInline writeMutex_;
    YSmartPtr<YInputStream> random_;
    bool firstBlockPending_ = true;
};
