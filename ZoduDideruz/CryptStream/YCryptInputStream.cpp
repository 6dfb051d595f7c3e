/*
 * Turns the ciphertext of a source stream back into payload bytes. read first hands out plaintext
 * left in block_, then lets decryptDirect decrypt whole payload blocks into the caller's memory,
 * and falls back on step for headers, partial blocks and a last block with filler. fillBuffer
 * moves ciphertext from the source into ring_, and decryption runs strictly in order, because each
 * CBC block needs the one before it. setKey must succeed before read or waitForBytes can, and
 * mutex_ guards the shared state except while the source waits.
 */
#include "ZoduDideruz/CryptStream/YCryptInputStream.h"

#include "ZoduDideruz/CryptStream/YCryptOutputStream.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/Crypto/YAESCryptorCBC.h"

#include <algorithm>
#include <cstring>
#include <mutex>

const YClassName YCryptInputStream::kClassName = "YCryptInputStream";

YCryptInputStream::YCryptInputStream(YInputStream* source) : source_(source) {}

YCryptInputStream::~YCryptInputStream() = default;

void* YCryptInputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YInputStream::cast(name)) return found;
    // The pointer is converted before it becomes a void*, because the MSubstreamInfo part lies at
    // another address than the object's start.
    if (name == MSubstreamInfo::kClassName)
        return const_cast<MSubstreamInfo*>(static_cast<const MSubstreamInfo*>(this));
    return nullptr;
}

YResult YCryptInputStream::setKey(const YData* key)
{
    if (!key || key->length() != 16) return kYResultInvalidArguments;
    YSmartPtr<YAESCryptorCBC> cryptor = YAESCryptorCBC::cryptorWithKey(key->bytes(), 128, nullptr);
    std::lock_guard<YMutexInline> lock(mutex_);
    cryptor_ = cryptor;
    // Undelivered plaintext of the old chain is dropped, while ciphertext already in ring_ stays
    // and is read as the start of the new chain.
    fill_ = readPosition_ = available_ = 0;
    packetRemaining_ = 0;
    expectHeader_ = firstBlockPending_ = true;
    return kYResultOK;
}

YSmartPtr<YInputStream> YCryptInputStream::sourceStream() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return source_;
}

YSmartPtr<YStream> YCryptInputStream::substream() const
{
    return sourceStream();
}

YSmartPtr<MRunLoopSource> YCryptInputStream::runLoopSource()
{
    YSmartPtr<YInputStream> source = sourceStream();
    return source ? source->runLoopSource() : nullptr;
}

YResult YCryptInputStream::fillBuffer()
{
    // The source is asked only when ring_ is empty, so buffered blocks are used up first.
    if (ring_.length() > 0) return kYResultOK;
    if (!source_) return kYResultFail;
    int64_t arrived = 0;
    while (ring_.freeSpace() > 0) {
        uint64_t count = 0;
        const int64_t room = ring_.contiguousWriteLength();
        const YResult result = source_->read(ring_.writePointer(), uint64_t(room), &count);
        // A source that reports more than the room it was given must not push ring_ past its end.
        count = std::min<uint64_t>(count, uint64_t(room));
        ring_.commit(int64_t(count));
        arrived += int64_t(count);
        // The source's end or failure waits for the bytes that came before it.
        if (result < 0) return arrived ? kYResultOK : result;
        if (count == 0) return arrived ? kYResultOK : kYResultSocketEmpty;
    }
    return kYResultOK;
}

YResult YCryptInputStream::readHeaderBlock()
{
    const YResult result = fillBuffer();
    if (result < 0) return result;
    fill_ += uint32_t(ring_.read(block_ + fill_, 16 - fill_));
    // A short header stays in block_ with fill_ counting it, and the next call goes on from there.
    if (fill_ < 16) return kYResultOK;
    fill_ = 0;
    if (cryptor_->decrypt(block_, 16, nullptr) < 0) return kYResultFail;
    // The random block is decrypted only to advance the chain; its bytes are never delivered.
    if (firstBlockPending_) {
        firstBlockPending_ = false;
        return kYResultOK;
    }
    const uint32_t length = uint32_t(block_[0]) << 8 | block_[1];
    if (length > kYCryptStreamMaxPacketPayload) {
        YLog(kClassName, this, kYLogLevelInfo, "packet length %u out of range: wrong key or corrupt stream",
             length);
        failed_ = true;
        return kYResultFail;
    }
    readPosition_ = 2;
    if (length <= 14) {
        available_ = length;
        return kYResultOK;
    }
    available_ = 14;
    expectHeader_ = false;
    const uint32_t rest = length - 14;
    // For a length of 20, 14 bytes sit in the header block and 6 remain: packetRemaining_ becomes
    // 16 and lastBlockValid_ 6. For 30 the rest is 16, a full last block, so lastBlockValid_ is 16
    // and not 0.
    packetRemaining_ = (rest + 15) & ~uint32_t(15);
    lastBlockValid_ = rest % 16 ? rest % 16 : 16;
    return kYResultOK;
}

YResult YCryptInputStream::step()
{
    if (expectHeader_) return readHeaderBlock();
    if (packetRemaining_ == 0) {
        expectHeader_ = true;
        return kYResultOK;
    }
    const YResult result = fillBuffer();
    if (result < 0) return result;
    const uint64_t n = std::min<uint64_t>({packetRemaining_, 16 - fill_, uint64_t(ring_.length())});
    fill_ += uint32_t(ring_.read(block_ + fill_, int64_t(n)));
    packetRemaining_ -= n;
    if (fill_ == 16) {
        if (cryptor_->decrypt(block_, 16, nullptr) < 0) return kYResultFail;
        readPosition_ = 0;
        available_ = packetRemaining_ == 0 ? lastBlockValid_ : 16;
        fill_ = 0;
        if (packetRemaining_ == 0) expectHeader_ = true;
    }
    return kYResultOK;
}

uint64_t YCryptInputStream::decryptDirect(uint8_t* out, uint64_t room)
{
    // Only at a block boundary inside a packet with nothing pending, or bytes would overtake those
    // in block_.
    if (expectHeader_ || fill_ != 0 || available_ != 0 || packetRemaining_ == 0) return 0;
    // Blocks that hold payload only; a last block with filler goes the block-wise way.
    const uint64_t payloadOnly = packetRemaining_ - (lastBlockValid_ < 16 ? 16 : 0);
    // Rounded down to whole blocks: with 48 payload bytes left, 40 in one stretch of ring_ and
    // room for 100, n is 32.
    const uint64_t n =
        std::min<uint64_t>({payloadOnly, uint64_t(ring_.contiguousReadLength()), room}) & ~uint64_t(15);
    if (n == 0 || cryptor_->decrypt(ring_.readPointer(), n, out) < 0) return 0;
    ring_.consume(int64_t(n));
    packetRemaining_ -= n;
    if (packetRemaining_ == 0) expectHeader_ = true;
    return n;
}

YResult YCryptInputStream::read(void* buffer, uint64_t length, uint64_t* count)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (count) *count = 0;
    if (!cryptor_ || failed_) return kYResultFail;
    if (length == 0) return kYResultOK;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t delivered = 0;
    YResult noted = kYResultSocketEmpty;
    while (delivered < length) {
        const uint64_t n = std::min<uint64_t>(available_, length - delivered);
        std::memcpy(out + delivered, block_ + readPosition_, n);
        delivered += n;
        readPosition_ += uint32_t(n);
        available_ -= uint32_t(n);
        if (available_ > 0 || delivered == length) break;
        if (const uint64_t direct = decryptDirect(out + delivered, length - delivered)) {
            delivered += direct;
            noted = kYResultOK;
            continue;
        }
        noted = step();
        if (noted < 0) break;
    }
    addBytesRead(delivered);
    if (count) *count = delivered;
    // Running dry after some bytes is a success; another failure is returned together with the
    // count, so callers must take the bytes before looking at the result.
    if (noted == kYResultSocketEmpty && delivered > 0) return kYResultOK;
    if (noted == kYResultOK && delivered == 0) return kYResultSocketEmpty;
    return noted;
}

YResult YCryptInputStream::waitForBytes(double seconds)
{
    YSmartPtr<YInputStream> source;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (!cryptor_ || failed_) return kYResultFail;
        // Ciphertext already buffered may complete a block without the source.
        while (available_ == 0 && ring_.length() > 0) {
            const YResult result = step();
            if (result < 0) return result;
        }
        if (available_ > 0) return kYResultOK;
        // The reference taken here keeps the source alive while it waits without the lock.
        source = source_;
    }
    return source ? source->waitForBytes(seconds) : kYResultFail;
}
