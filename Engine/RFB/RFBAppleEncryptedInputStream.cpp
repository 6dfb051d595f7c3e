/*
 * Turns encrypted packets into a plain byte stream in steps that can stop and resume. read calls
 * takePacket, which has gather fill packet_, first from the read-ahead in pending_ and then from
 * the inner stream; it then decrypts and checks the body and appends the payload to plain_, from
 * which handOut serves the caller. An incomplete packet stays in packet_ between calls. mutex_
 * guards this state in read and waitForBytes, and failed_, once set, is not cleared again.
 */
#include "Engine/RFB/RFBAppleEncryptedInputStream.h"

#include "Engine/RFB/RFBAppleEncryptedPacket.h"
#include "Engine/RFB/Stream/RFBNetworkSource.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/Crypto/YAESCryptorCBC.h"
#include "ZoduDideruz/Digest/YSHA.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

const YClassName RFBAppleEncryptedInputStream::kClassName = "RFBAppleEncryptedInputStream";

namespace {

constexpr const char* kRFBAppleEncryptedInputStreamTag = "RFBAppleEncryptedInputStream";
namespace P = RFBAppleEncryptedPacket;

// Serves both length fields, the clear one before the body and the decrypted one at its start; the
// bytes 80 20 give 0x8020 = 32800.
uint32_t bigEndian16(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 8 | bytes[1];
}

// Compares without an early exit, so the time taken says nothing about where a digest differs.
bool sameDigest(const uint8_t* a, const uint8_t* b)
{
    uint8_t difference = 0;
    for (size_t i = 0; i < P::kDigestSize; ++i)
        difference |= uint8_t(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

RFBAppleEncryptedInputStream::RFBAppleEncryptedInputStream(YInputStream* inner, YAESCryptorCBC* cryptor,
                                                           const void* pending, uint64_t pendingLength)
    : inner_(inner), digest_(YSHA::sha1()), cryptor_(cryptor),
      packet_(new (std::nothrow) uint8_t[P::kHeaderSize + P::kMaximumReceivedBody]),
      plain_(new (std::nothrow) uint8_t[kPlainBufferSize])
{
    YLog(kRFBAppleEncryptedInputStreamTag, this, kYLogLevelDebug, "constructor.");
    if (pending && pendingLength > 0) {
        const auto* bytes = static_cast<const uint8_t*>(pending);
        pending_.assign(bytes, bytes + pendingLength);
    }
    // The buffers come from non-throwing new, so a failed allocation shows here as null and the
    // stream starts out failed; read then returns -1 before it touches them.
    if (!inner_ || !cryptor_ || !packet_ || !plain_) failed_ = true;
}

RFBAppleEncryptedInputStream::~RFBAppleEncryptedInputStream()
{
    YLog(kRFBAppleEncryptedInputStreamTag, this, kYLogLevelDebug, "destructor.");
}

YResult RFBAppleEncryptedInputStream::startDecryption(RFBNetworkSource* source, YAESCryptorCBC* cryptor)
{
    if (!cryptor) return kYResultInvalidArguments;
    if (!source) return kYResultFail;
    return source->replaceInnerStream([cryptor](YInputStream* inner, const uint8_t* ahead, uint64_t length) {
        return YSmartPtr<YInputStream>(YMake<RFBAppleEncryptedInputStream>(inner, cryptor, ahead, length));
    });
}

void* RFBAppleEncryptedInputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YInputStream::cast(name);
}

YResult RFBAppleEncryptedInputStream::failWith(const char* text)
{
    YLog(kRFBAppleEncryptedInputStreamTag, this, kYLogLevelWarn, "%s", text);
    failed_ = true;
    packetGathered_ = 0;
    return kYResultFail;
}

// Progress lives in packetGathered_, so a call after -102 goes on where the last one stopped, and
// a call for bytes that are already there returns 0 at once.
YResult RFBAppleEncryptedInputStream::gather(int32_t wanted)
{
    while (packetGathered_ < wanted) {
        uint8_t* at = packet_.get() + packetGathered_;
        const uint64_t need = uint64_t(wanted - packetGathered_);
        if (pendingPosition_ < pending_.size()) {
            const uint64_t taken = std::min<uint64_t>(need, pending_.size() - pendingPosition_);
            std::memcpy(at, pending_.data() + pendingPosition_, size_t(taken));
            pendingPosition_ += size_t(taken);
            packetGathered_ += int32_t(taken);
            if (pendingPosition_ == pending_.size()) {
                pending_.clear();
                pendingPosition_ = 0;
            }
            continue;
        }
        uint64_t got = 0;
        const YResult result = inner_->read(at, need, &got);
        // Clamped so that a reported count above the request cannot move packetGathered_ past
        // `wanted`.
        got = std::min(got, need);
        packetGathered_ += int32_t(got);
        // An error that arrives together with the last needed bytes is dropped here, because the
        // part asked for is complete.
        if (result < 0 && packetGathered_ < wanted) return result;
        if (got == 0 && packetGathered_ < wanted) return kYResultSocketEmpty;
    }
    return kYResultOK;
}

YResult RFBAppleEncryptedInputStream::takePacket()
{
    YResult result = gather(int32_t(P::kHeaderSize));
    if (result < 0) return result;
    const uint32_t bodyLength = bigEndian16(packet_.get());
    // Below two blocks there is no room for the length and the digest; CBC needs whole blocks.
    if (bodyLength > P::kMaximumReceivedBody || bodyLength < P::kMinimumBody || bodyLength % 16 != 0)
        return failWith("invalid encrypted packet size!");
    result = gather(int32_t(P::kHeaderSize + bodyLength));
    if (result < 0) return result;

    uint8_t* body = packet_.get() + P::kHeaderSize;
    // Runs once per packet, after the whole body is in: the chain advances with each call, so a
    // second pass would garble this body and the start of the next.
    if (cryptor_->decrypt(body, bodyLength, nullptr) < 0) return failWith("packet decryption failed.");
    const uint32_t n = bigEndian16(body);
    // bodyLength is at least 32 here, so the subtraction cannot wrap; a body of 32 holds at most
    // 32 - 22 = 10 payload bytes.
    if (n > P::kMaximumReceivedPayload || n > bodyLength - P::kOverhead)
        return failWith("invalid decrypted packet size!");
    uint8_t digest[P::kDigestSize];
    if (P::digest(digest_.get(), packetCounter_, body, bodyLength, digest) < 0 ||
        !sameDigest(digest, body + bodyLength - P::kDigestSize))
        return failWith("encrypted stream corruption!");
    ++packetCounter_;
    // read takes a packet only while fewer bytes wait than were asked for, so at most 32767 stay
    // behind after a read, and 32767 + 32768 = 65535 fits the 65600 of the buffer.
    if (plainLength_ + int64_t(n) > kPlainBufferSize) return failWith("buffer overflow.");
    std::memcpy(plain_.get() + plainLength_, body + 2, n);
    plainLength_ += int32_t(n);
    packetGathered_ = 0;
    return kYResultOK;
}

uint64_t RFBAppleEncryptedInputStream::handOut(uint8_t* destination, uint64_t wanted)
{
    const uint64_t n = std::min<uint64_t>(wanted, uint64_t(plainLength_));
    std::memcpy(destination, plain_.get(), size_t(n));
    plainLength_ -= int32_t(n);
    // The rest moves to the front because takePacket appends at plainLength_ and handOut copies
    // from offset 0; the two ranges can overlap, hence memmove.
    if (plainLength_ > 0) std::memmove(plain_.get(), plain_.get() + n, size_t(plainLength_));
    addBytesRead(n);
    return n;
}

YResult RFBAppleEncryptedInputStream::read(void* buffer, uint64_t length, uint64_t* count)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (count) *count = 0;
    if (length == 0) return kYResultOK;
    auto* out = static_cast<uint8_t*>(buffer);
    YResult result = kYResultOK;
    // Packets without payload hand out nothing; take packets until some payload is there.
    while (!failed_ && uint64_t(plainLength_) < length) {
        result = takePacket();
        // Older payload also ends the loop: a caller who asks for 100 bytes while 40 wait gets
        // those 40 if the next packet is not complete yet.
        if (result < 0 || plainLength_ > 0) break;
    }
    // Payload that came before a failure is still handed out; the failure shows on the next read.
    if (plainLength_ > 0) {
        const uint64_t n = handOut(out, length);
        if (count) *count = n;
        return kYResultOK;
    }
    if (failed_) return kYResultFail;
    return result < 0 ? result : kYResultSocketEmpty;
}

YResult RFBAppleEncryptedInputStream::waitForBytes(double seconds)
{
    YSmartPtr<YInputStream> inner;
    {
        // Held only for the checks and for taking a reference to the inner stream; waiting under
        // the lock would block read for as long as the inner stream stays silent.
        std::lock_guard<YMutexInline> lock(mutex_);
        if (plainLength_ > 0 || pendingPosition_ < pending_.size()) return kYResultOK;
        if (failed_) return kYResultFail;
        inner = inner_;
    }
    return inner ? inner->waitForBytes(seconds) : kYResultFail;
}

void RFBAppleEncryptedInputStream::cancel()
{
    YInputStream::cancel();
    // Takes no lock, so the call gets through while read holds mutex_; inner_ is set in the
    // constructor and not changed afterwards.
    if (inner_) inner_->cancel();
}

YSmartPtr<MRunLoopSource> RFBAppleEncryptedInputStream::runLoopSource()
{
    return inner_ ? inner_->runLoopSource() : nullptr;
}
