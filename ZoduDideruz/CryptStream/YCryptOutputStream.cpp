/*
 * Splits written bytes into packets, encrypts them and passes each one to the destination stream.
 * write and writeAsync share encryptPacket, which leaves the ciphertext in packet_, so only one of
 * them may run at a time: writeMutex_ gives them turns and is taken before mutex_, which guards
 * the rest of the state. setKey must succeed before any bytes are accepted, and it makes the next
 * packet carry the random first block again. The cipher state runs on from packet to packet, so
 * they must leave in the order they were encrypted.
 */
#include "ZoduDideruz/CryptStream/YCryptOutputStream.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/Crypto/YAESCryptorCBC.h"
#include "ZoduDideruz/RandomStream/YRandomStream.h"

#include <algorithm>
#include <cstring>
#include <mutex>

const YClassName YCryptOutputStream::kClassName = "YCryptOutputStream";

// The temporary random stream lives until the delegated constructor returns, by which time random_
// holds a reference of its own.
YCryptOutputStream::YCryptOutputStream(YOutputStream* destination)
    : YCryptOutputStream(destination, YRandomStream::randomStream().get())
{
}

YCryptOutputStream::YCryptOutputStream(YOutputStream* destination, YInputStream* randomSource)
    : destination_(destination), random_(randomSource)
{
    // Looked up once; it stays null when the destination offers no asynchronous writes, and
    // writeAsync then fails.
    if (destination)
        asyncDestination_ =
            static_cast<MOutputStreamAsyncWrite*>(destination->cast(MOutputStreamAsyncWrite::kClassName));
}

YCryptOutputStream::~YCryptOutputStream() = default;

void* YCryptOutputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YOutputStream::cast(name)) return found;
    if (name == MOutputStreamAsyncWrite::kClassName)
        return const_cast<MOutputStreamAsyncWrite*>(static_cast<const MOutputStreamAsyncWrite*>(this));
    if (name == MSubstreamInfo::kClassName)
        return const_cast<MSubstreamInfo*>(static_cast<const MSubstreamInfo*>(this));
    return nullptr;
}

YResult YCryptOutputStream::setKey(const YData* key)
{
    if (!key || key->length() != 16) return kYResultInvalidArguments;
    YSmartPtr<YAESCryptorCBC> cryptor = YAESCryptorCBC::cryptorWithKey(key->bytes(), 128, nullptr);
    std::lock_guard<YMutexInline> lock(mutex_);
    cryptor_ = cryptor;
    firstBlockPending_ = true;
    return kYResultOK;
}

YSmartPtr<YOutputStream> YCryptOutputStream::destinationStream() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return destination_;
}

YSmartPtr<YStream> YCryptOutputStream::substream() const
{
    return destinationStream();
}

void YCryptOutputStream::cancel()
{
    YSmartPtr<YOutputStream> destination;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        YOutputStream::cancel();
        destination = destination_;
    }
    // Called without mutex_, so a destination that is slow to cancel holds up no other caller that
    // needs the state.
    if (destination) destination->cancel();
}

YResult YCryptOutputStream::randomBytes(uint8_t* buffer, uint64_t length)
{
    if (!random_) return kYResultFail;
    uint64_t filled = 0;
    while (filled < length) {
        uint64_t count = 0;
        const YResult result = random_->read(buffer + filled, length - filled, &count);
        if (result < 0 || count == 0) return kYResultFail; // never send filler that did not come
        filled += std::min(count, length - filled);
    }
    return kYResultOK;
}

YResult YCryptOutputStream::encryptPacket(const uint8_t* bytes, uint64_t length)
{
    // The 2 length bytes count towards the first block: 14 payload bytes fill one block, 15 need
    // two, and 32766 give exactly 2048.
    const uint64_t blocks = (length + 2 + 15) / 16;
    const uint64_t first = firstBlockPending_ ? 16 : 0;
    if (packet_->setLength(first + blocks * 16) < 0) return kYResultFail;
    uint8_t* out = static_cast<uint8_t*>(packet_->mutableBytes());

    // One draw of random bytes serves the first block and both fillers.
    uint8_t random[16 + 14 + 15];
    // Drawn before anything is encrypted, so a failing random source leaves the CBC chain where it
    // was.
    if (randomBytes(random, sizeof random) < 0) return kYResultFail;
    if (first) {
        if (cryptor_->encrypt(random, 16, out) < 0) return kYResultFail;
        out += 16;
    }
    uint8_t block[16];
    const uint64_t head = std::min<uint64_t>(length, 14);
    block[0] = uint8_t(length >> 8);
    block[1] = uint8_t(length);
    std::memcpy(block + 2, bytes, head);
    // Bytes 16 to 29 of the draw fill the header block, bytes 30 to 44 the last one, so no random
    // byte is used twice.
    std::memcpy(block + 2 + head, random + 16, 14 - head);
    if (cryptor_->encrypt(block, 16, out) < 0) return kYResultFail;
    out += 16;

    const uint64_t rest = length - head;
    const uint64_t whole = rest & ~uint64_t(15);
    if (whole && cryptor_->encrypt(bytes + head, whole, out) < 0) return kYResultFail;
    out += whole;
    // A length of 20 leaves a rest of 6: whole is 0 and the tail block holds 6 payload bytes and
    // 10 of filler.
    if (const uint64_t tail = rest - whole) {
        std::memcpy(block, bytes + head + whole, tail);
        std::memcpy(block + tail, random + 30, 16 - tail);
        if (cryptor_->encrypt(block, 16, out) < 0) return kYResultFail;
    }
    firstBlockPending_ = false;
    return kYResultOK;
}

YResult YCryptOutputStream::write(const void* bytes, uint64_t length)
{
    std::lock_guard<YMutexInline> turn(writeMutex_);
    std::unique_lock<YMutexInline> lock(mutex_);
    if (length == 0) return kYResultOK;
    if (!cryptor_ || !destination_ || !bytes) return kYResultFail;
    const uint8_t* input = static_cast<const uint8_t*>(bytes);
    YResult result = kYResultOK;
    while (length > 0) {
        const uint64_t chunk = std::min(length, kYCryptStreamMaxPacketPayload);
        if ((result = encryptPacket(input, chunk)) < 0) return result;
        // Own references keep the destination and the buffer alive while mutex_ is released;
        // writeMutex_ still keeps other writers out of the buffer.
        YSmartPtr<YOutputStream> destination = destination_;
        YSmartPtr<YMutableData> packet = packet_;
        lock.unlock();
        result = destination->write(packet->bytes(), packet->length());
        lock.lock();
        if (result < 0) return result;
        // Only payload of packets that went out is counted, without length bytes and filler.
        bytesWritten_ += chunk;
        input += chunk;
        length -= chunk;
    }
    return result;
}

YResult YCryptOutputStream::writeAsync(YRunLoop* runLoop, const void* bytes, uint64_t length,
                                       Completion* completion)
{
    // Held for the whole call: the destination only queues, it never waits here.
    std::lock_guard<YMutexInline> turn(writeMutex_);
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!asyncDestination_) return kYResultFail;
    // No key is needed here, and no packet is made: the destination gets the empty write just for
    // the completion.
    if (length == 0) return asyncDestination_->writeAsync(runLoop, bytes, 0, completion);
    if (!cryptor_ || !bytes) return kYResultFail;
    const uint8_t* input = static_cast<const uint8_t*>(bytes);
    while (length > 0) {
        const uint64_t chunk = std::min(length, kYCryptStreamMaxPacketPayload);
        YResult result = encryptPacket(input, chunk);
        if (result < 0) return result;
        result = asyncDestination_->writeAsync(runLoop, packet_->bytes(), packet_->length(), completion);
        if (result < 0) return result;
        input += chunk;
        length -= chunk;
    }
    return kYResultOK;
}

void YCryptOutputStream::cancelAsyncWrite()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (asyncDestination_) asyncDestination_->cancelAsyncWrite();
}
