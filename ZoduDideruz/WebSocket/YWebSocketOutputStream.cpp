/*
 * Wraps what a caller writes into single WebSocket frames and passes them to another stream.
 * Blocking writes go through writeFrame and asynchronous ones through sendFrameAsync; both check
 * the payload, take the mutex, refuse a cancelled stream, build the frame and hand it on. The
 * frame buffer, the current key and the key pool are shared by all frames, so they may be touched
 * only while the mutex is held. The byte count grows by payload length, control payloads included,
 * and never by headers or failed writes.
 */
#include "ZoduDideruz/WebSocket/YWebSocketOutputStream.h"

#include "ZoduDideruz/WebSocket/YWebSocketFrame.h"

#include "RizuDuvadudova/YRandom.h"

#include <cstring>
#include <mutex>

const YClassName YWebSocketOutputStream::kClassName = "YWebSocketOutputStream";

// asyncOutput_ is a plain pointer to the same object as output_ and relies on output_ to keep it
// alive. It stays null when there is no output or the output has no asynchronous write.
YWebSocketOutputStream::YWebSocketOutputStream(YOutputStream* output, bool masking)
    : output_(output),
      asyncOutput_(output ? YCastPtr<MOutputStreamAsyncWrite>(output) : nullptr),
      frame_(YMutableData::dataWithCapacity(kInitialFrameCapacity)),
      masking_(masking)
{
}

// Each interface is a separate base at its own address, so the static_cast must adjust the pointer
// before it becomes a void*; returning self() for them would give callers the wrong address.
void* YWebSocketOutputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YOutputStream::cast(name)) return found;
    if (name == MOutputStreamAsyncWrite::kClassName)
        return const_cast<MOutputStreamAsyncWrite*>(static_cast<const MOutputStreamAsyncWrite*>(this));
    if (name == MStreamSocketInfo::kClassName)
        return const_cast<MStreamSocketInfo*>(static_cast<const MStreamSocketInfo*>(this));
    return nullptr;
}

YResult YWebSocketOutputStream::buildFrame(int32_t opcode, const uint8_t* payload, uint64_t length)
{
    YWebSocketFrame::Header header;
    header.fin = true;
    header.opcode = opcode;
    header.masked = masking_;
    header.payloadLength = length;
    if (masking_) {
        // A fresh key for every frame, from the kernel's generator (RFC 6455, section 5.3).
        if (nextKey() < 0) return kYResultFail;
        // The header must carry the very key that masks the payload below, or the receiver cannot
        // undo the masking.
        std::memcpy(header.key, key_, sizeof key_);
    }
    uint8_t head[YWebSocketFrame::kMaximumHeaderLength];
    const uint32_t headLength = YWebSocketFrame::writeHeader(header, head);
    // The length covers header and payload, so the buffer is resized for each frame: 126 masked
    // bytes need 8 + 126 = 134.
    if (frame_->setLength(headLength + length) < 0) return kYResultFail;
    uint8_t* out = static_cast<uint8_t*>(frame_->mutableBytes());
    std::memcpy(out, head, headLength);
    // Empty frames may come with a null payload, which must not reach memcpy even for zero bytes.
    if (length == 0) return kYResultOK;
    if (masking_)
        YWebSocketFrame::copyMasked(out + headLength, payload, length, key_);
    else
        std::memcpy(out + headLength, payload, length);
    return kYResultOK;
}

// The pool holds 256 / 4 = 64 keys. Its position starts at 256, so the first call fills it; the
// key at 252 is still handed out, and the call after that refills.
YResult YWebSocketOutputStream::nextKey()
{
    if (keyPoolUsed_ + sizeof key_ > sizeof keyPool_) {
        if (YRandom::fillRandomBytes(keyPool_, sizeof keyPool_) != 0) return kYResultFail;
        // Reset only after a successful fill: after a failure the next call tries again instead of
        // handing out the zeroed bytes of used keys.
        keyPoolUsed_ = 0;
    }
    std::memcpy(key_, keyPool_ + keyPoolUsed_, sizeof key_);
    // A key is used once: its bytes do not stay behind in the pool.
    std::memset(keyPool_ + keyPoolUsed_, 0, sizeof key_);
    keyPoolUsed_ += sizeof key_;
    return kYResultOK;
}

YResult YWebSocketOutputStream::writeFrame(int32_t opcode, const void* payload, uint64_t length)
{
    if (length > 0 && !payload) return kYResultInvalidArguments;
    // Held until the underlying write returns, because that write reads from frame_ and the next
    // frame overwrites it. Other writers wait meanwhile.
    std::lock_guard<YMutexInline> lock(mutex_);
    if (cancelled_) return kYResultCancelled;
    if (!output_) return kYResultFail;
    YResult result = buildFrame(opcode, static_cast<const uint8_t*>(payload), length);
    if (result < 0) return result;
    result = output_->write(frame_->bytes(), frame_->length());
    if (result >= 0) bytesWritten_ += length;
    return result;
}

// On an early return the completion is not called from here, so the result is the caller's only
// notice.
YResult YWebSocketOutputStream::sendFrameAsync(int32_t opcode, const void* payload, uint64_t length,
                                               YRunLoop* runLoop, Completion* completion)
{
    if (length > 0 && !payload) return kYResultInvalidArguments;
    std::lock_guard<YMutexInline> lock(mutex_);
    if (cancelled_) return kYResultCancelled;
    // Also covers a missing output, for which the constructor leaves this pointer null.
    if (!asyncOutput_) return kYResultFail;
    YResult result = buildFrame(opcode, static_cast<const uint8_t*>(payload), length);
    if (result < 0) return result;
    // The underlying stream copies the frame, so the buffer is free again at once.
    result = asyncOutput_->writeAsync(runLoop, frame_->bytes(), frame_->length(), completion);
    // Counts the payload once the underlying stream accepts it, not when the write completes.
    if (result >= 0) bytesWritten_ += length;
    return result;
}

YResult YWebSocketOutputStream::write(const void* bytes, uint64_t length)
{
    return writeFrame(YWebSocketFrame::kOpcodeBinary, bytes, length);
}

YResult YWebSocketOutputStream::writeAsync(YRunLoop* runLoop, const void* bytes, uint64_t length,
                                           Completion* completion)
{
    return sendFrameAsync(YWebSocketFrame::kOpcodeBinary, bytes, length, runLoop, completion);
}

// Cancels only what the underlying stream has pending; this stream is not marked cancelled, so
// later writes are still tried.
void YWebSocketOutputStream::cancelAsyncWrite()
{
    if (asyncOutput_) asyncOutput_->cancelAsyncWrite();
}

YResult YWebSocketOutputStream::sendPing(YRunLoop* runLoop, Completion* completion)
{
    return sendFrameAsync(YWebSocketFrame::kOpcodePing, nullptr, 0, runLoop, completion);
}

YResult YWebSocketOutputStream::sendPong(YRunLoop* runLoop, Completion* completion)
{
    return sendFrameAsync(YWebSocketFrame::kOpcodePong, nullptr, 0, runLoop, completion);
}

YResult YWebSocketOutputStream::sendClose(YRunLoop* runLoop, Completion* completion)
{
    return sendFrameAsync(YWebSocketFrame::kOpcodeClose, nullptr, 0, runLoop, completion);
}

// Rejects data opcodes and long payloads before a key is used or the buffer touched.
YResult YWebSocketOutputStream::writeControlFrame(int32_t opcode, const void* payload, uint64_t length)
{
    if (!YWebSocketFrame::isControl(opcode) || length > YWebSocketFrame::kMaximumControlPayload)
        return kYResultInvalidArguments;
    return writeFrame(opcode, payload, length);
}

void YWebSocketOutputStream::cancel()
{
    // Done without taking mutex_, which a blocking write holds for its whole duration; waiting for
    // it here would delay the cancel until that write ended.
    if (output_) output_->cancel();
    YOutputStream::cancel();
}

YSmartPtr<YSocket> YWebSocketOutputStream::socket() const
{
    // An output that does not offer MStreamSocketInfo, like a missing one, gives a null socket.
    MStreamSocketInfo* info = output_ ? YCastPtr<MStreamSocketInfo>(output_.get()) : nullptr;
    return info ? info->socket() : nullptr;
}
