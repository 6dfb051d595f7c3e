#pragma once
// Decrypts what a YCryptOutputStream wrote: drops the random first block, then delivers the
// payloads of the packets as one continuous byte stream, whatever the read sizes and however
// the source splits the ciphertext.
//
// The format carries no integrity check, so a wrong key or corrupt ciphertext is caught only
// when a decrypted length exceeds what a packet may hold: the stream then fails for good (-1).

#include "RizuDuvadudova/Common/YRingBuffer.h"
#include "RizuDuvadudova/MSubstreamInfo.h"
#include "RizuDuvadudova/YInputStream.h"

#include <cstdint>

class YAESCryptorCBC;
class YData;

class YCryptInputStream : public YInputStream, public MSubstreamInfo {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    explicit YCryptInputStream(YInputStream* source);
    ~YCryptInputStream() override;
    void* cast(YClassName name) const override;

    // A 16-byte key starts a new chain; -5 for another length (the earlier key stays).
    YResult setKey(const YData* key);
    // 0 as soon as decrypted bytes are waiting; otherwise the source's wait (made without the
    // stream's lock).
    YResult waitForBytes(double seconds) override;
    // 0 with the count; -102 when no payload byte can be delivered now (a partial block is
    // kept); the source's failure such as -103, after the bytes delivered in this call; -1
    // without a key or once the stream has failed.
    YResult read(void* buffer, uint64_t length, uint64_t* count) override;
    YSmartPtr<MRunLoopSource> runLoopSource() override;
    YSmartPtr<YInputStream> sourceStream() const;
    YSmartPtr<YStream> substream() const override;

private:
    YResult fillBuffer();
    YResult readHeaderBlock();
    // One step towards more decrypted bytes: a header, a payload block or the packet's end.
    YResult step();
    // Decrypts whole payload blocks straight into the caller's memory; the bytes written.
    uint64_t decryptDirect(uint8_t* out, uint64_t room);

    YSmartPtr<YAESCryptorCBC> cryptor_;
    YSmartPtr<YInputStream> source_;
    YRingBuffer ring_{32768};
    uint8_t block_[16] = {};
    uint32_t fill_ = 0;
    uint32_t readPosition_ = 0;
    uint32_t available_ = 0;
    uint64_t packetRemaining_ = 0;
    uint32_t lastBlockValid_ = 16;
    bool expectHeader_ = true;
    bool firstBlockPending_ = true;
    bool failed_ = false;
};
