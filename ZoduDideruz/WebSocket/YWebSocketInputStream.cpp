#include "ZoduDideruz/WebSocket/YWebSocketInputStream.h"

#include "ZoduDideruz/WebSocket/YWebSocketOutputStream.h"

#include <algorithm>
#include <cstring>
#include <mutex>

const YClassName YWebSocketInputStream::kClassName = "YWebSocketInputStream";

namespace {

// What readCollected answers for a fragment after which the message goes on.
constexpr YResult kWebSocketInputStreamNextFrame = 1;

// The result of an underlying read that produced `got` bytes: a failure stands, and a success
// without bytes means nothing is there yet.
YResult webSocketInputStreamOutcome(YResult result, uint64_t got)
{
    if (got == 0) return result < 0 ? result : kYResultSocketEmpty;
    return result;
}

} // namespace

YWebSocketInputStream::YWebSocketInputStream(YInputStream* input, YWebSocketOutputStream* reply)
    : input_(input), reply_(reply)
{
}

void* YWebSocketInputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YInputStream::cast(name)) return found;
    if (name == MStreamSocketInfo::kClassName)
        return const_cast<MStreamSocketInfo*>(static_cast<const MStreamSocketInfo*>(this));
    return nullptr;
}

YResult YWebSocketInputStream::read(void* buffer, uint64_t length, uint64_t* count)
{
    if (count) *count = 0;
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!input_) return kYResultFail;
    for (;;) {
        if (final_) return final_;
        YResult result = kYResultOK;
        switch (state_) {
        case kHeader:
            result = readHeader();
            if (result >= 0) result = beginFrame();
            break;
        case kBinary:
            // An empty frame (or fragment) gives the caller nothing: on to the next one.
            if (remaining_ == 0) {
                endFrame();
                continue;
            }
            if (length == 0 || !buffer) return kYResultSocketEmpty;
            return readBinary(static_cast<uint8_t*>(buffer), length, count);
        case kText:
        case kOther:
            result = readCollected(length);
            if (result == kWebSocketInputStreamNextFrame) continue;
            return result;
        case kControl:
            result = readControl();
            if (result >= 0) result = answerControl();
            break;
        }
        if (result < 0) return result;
    }
}

// Reads the missing header bytes; the needed count grows once the length code is known.
YResult YWebSocketInputStream::readHeader()
{
    while (headerReceived_ < headerNeeded_) {
        const uint64_t missing = headerNeeded_ - headerReceived_;
        uint64_t got = 0;
        YResult result = input_->read(header_ + headerReceived_, missing, &got);
        got = std::min(got, missing);
        headerReceived_ += static_cast<uint32_t>(got);
        if (headerReceived_ >= 2) headerNeeded_ = YWebSocketFrame::headerLength(header_);
        if (got == 0) return webSocketInputStreamOutcome(result, got);
        if (result < 0 && headerReceived_ < headerNeeded_) return result;
    }
    return kYResultOK;
}

YResult YWebSocketInputStream::beginFrame()
{
    YWebSocketFrame::Header header;
    if (YWebSocketFrame::parseHeader(header_, headerReceived_, &header) < 0) return fail(kYResultFail);
    frame_ = header;
    remaining_ = header.payloadLength;
    maskPosition_ = 0;
    if (YWebSocketFrame::isControl(header.opcode)) {
        // RFC 6455, section 5.5: control frames are short and never fragmented.
        if (!header.fin || remaining_ > YWebSocketFrame::kMaximumControlPayload) return fail(kYResultFail);
        controlReceived_ = 0;
        state_ = kControl;
        return kYResultOK;
    }
    int32_t opcode = header.opcode;
    if (opcode == YWebSocketFrame::kOpcodeContinuation) {
        if (messageOpcode_ == 0) return fail(kYResultFail);
        opcode = messageOpcode_;
    } else {
        if (messageOpcode_ != 0) return fail(kYResultFail);
        if (!header.fin) messageOpcode_ = opcode;
    }
    if (opcode == YWebSocketFrame::kOpcodeBinary) {
        state_ = kBinary;
        return kYResultOK;
    }
    // Checked before the buffer grows: a peer's length alone takes no memory.
    if (remaining_ > kMaximumMessageLength - frameBuffer_->length()) return fail(kYResultFail);
    frame_.opcode = opcode;
    state_ = opcode == YWebSocketFrame::kOpcodeText ? kText : kOther;
    return kYResultOK;
}

YResult YWebSocketInputStream::readBinary(uint8_t* buffer, uint64_t length, uint64_t* count)
{
    const uint64_t wanted = std::min(length, remaining_);
    uint64_t got = 0;
    YResult result = input_->read(buffer, wanted, &got);
    got = std::min(got, wanted);
    if (got > 0) {
        if (frame_.masked) YWebSocketFrame::mask(buffer, got, frame_.key, maskPosition_);
        maskPosition_ = static_cast<uint32_t>((maskPosition_ + got) & 3);
        remaining_ -= got;
        addBytesRead(got);
        if (remaining_ == 0) endFrame();
    }
    if (count) *count = got;
    return webSocketInputStreamOutcome(result, got);
}

YResult YWebSocketInputStream::readCollected(uint64_t length)
{
    const uint64_t wanted = std::min(length, remaining_);
    if (wanted > 0) {
        const uint64_t old = frameBuffer_->length();
        if (frameBuffer_->setLength(old + wanted) < 0) return fail(kYResultFail);
        uint8_t* at = static_cast<uint8_t*>(frameBuffer_->mutableBytes()) + old;
        uint64_t got = 0;
        YResult result = input_->read(at, wanted, &got);
        got = std::min(got, wanted);
        // Unmasked before the length is cut back, which may move the bytes.
        if (frame_.masked) YWebSocketFrame::mask(at, got, frame_.key, maskPosition_);
        frameBuffer_->setLength(old + got);
        maskPosition_ = static_cast<uint32_t>((maskPosition_ + got) & 3);
        remaining_ -= got;
        if (result < 0 && result != kYResultSocketEmpty && (got == 0 || remaining_ > 0)) return result;
    }
    if (remaining_ > 0) return kYResultSocketEmpty;
    const bool last = frame_.fin;
    const int32_t opcode = frame_.opcode;
    endFrame();
    if (!last) return kWebSocketInputStreamNextFrame;
    frameOpcode_ = opcode;
    return kYResultWebSocketFrame;
}

YResult YWebSocketInputStream::readControl()
{
    while (remaining_ > 0) {
        uint64_t got = 0;
        YResult result = input_->read(control_ + controlReceived_, remaining_, &got);
        got = std::min(got, remaining_);
        if (frame_.masked) YWebSocketFrame::mask(control_ + controlReceived_, got, frame_.key, maskPosition_);
        maskPosition_ = static_cast<uint32_t>((maskPosition_ + got) & 3);
        controlReceived_ += got;
        remaining_ -= got;
        if (got == 0) return webSocketInputStreamOutcome(result, got);
        if (result < 0 && remaining_ > 0) return result;
    }
    return kYResultOK;
}

// A ping is answered with its payload; a close is answered once (with its status code, when it
// has one) and ends the stream; anything else is dropped.
YResult YWebSocketInputStream::answerControl()
{
    const int32_t opcode = frame_.opcode;
    endFrame();
    if (opcode == YWebSocketFrame::kOpcodePing) {
        if (!reply_) return kYResultOK;
        return reply_->writeControlFrame(YWebSocketFrame::kOpcodePong, control_, controlReceived_);
    }
    if (opcode == YWebSocketFrame::kOpcodeClose) {
        final_ = kYResultEOF;
        if (reply_) reply_->writeControlFrame(YWebSocketFrame::kOpcodeClose, control_, std::min<uint64_t>(controlReceived_, 2));
        return kYResultEOF;
    }
    return kYResultOK;
}

void YWebSocketInputStream::endFrame()
{
    if (frame_.fin && !YWebSocketFrame::isControl(frame_.opcode)) messageOpcode_ = 0;
    state_ = kHeader;
    headerReceived_ = 0;
    headerNeeded_ = 2;
}

YResult YWebSocketInputStream::fail(YResult result)
{
    final_ = result;
    return result;
}

YResult YWebSocketInputStream::waitForBytes(double seconds)
{
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (final_) return final_;
    }
    // Without the lock, so that cancel and close from another thread get in.
    return input_ ? input_->waitForBytes(seconds) : kYResultFail;
}

YSmartPtr<MRunLoopSource> YWebSocketInputStream::runLoopSource()
{
    return input_ ? input_->runLoopSource() : nullptr;
}

void YWebSocketInputStream::cancel()
{
    if (input_) input_->cancel();
    YInputStream::cancel();
}

YSmartPtr<YSocket> YWebSocketInputStream::socket() const
{
    MStreamSocketInfo* info = input_ ? YCastPtr<MStreamSocketInfo>(input_.get()) : nullptr;
    return info ? info->socket() : nullptr;
}

YResult YWebSocketInputStream::takeFrame(int32_t* opcode, YMutableData* into)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (opcode) *opcode = frameOpcode_;
    if (into) {
        into->setLength(0);
        into->appendBytes(frameBuffer_->bytes(), frameBuffer_->length());
    }
    frameBuffer_->setLength(0);
    return kYResultOK;
}
