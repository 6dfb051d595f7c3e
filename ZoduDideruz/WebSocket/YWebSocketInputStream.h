#pragma once
// Turns the WebSocket frames of a connection back into a byte stream: the payload of binary
// messages (every fragment, in order) is read straight into the caller's buffer. A text (or
// other data) message is collected apart and reported with -150 once complete; the caller takes
// it with takeFrame. Control frames are answered here: a ping with a pong of the same payload,
// a close once with a close, after which reads give -103; pongs are dropped.
//
// Results besides the shared stream codes: -102 no payload bytes for the caller now, -150 a
// complete non-binary message waits, -1 a frame that breaks RFC 6455 (a control frame over 125
// bytes or fragmented, a 64-bit length with its top bit set, a continuation without a message,
// a new message inside a fragmented one) or a non-binary message over 1 MiB; that failure is
// final. A failure of the underlying read keeps the frame state, so a later read goes on.

#include "ZoduDideruz/Sockets/MStreamSocketInfo.h"
#include "ZoduDideruz/Sockets/YSocket.h"
#include "ZoduDideruz/WebSocket/YWebSocketFrame.h"

#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YMutableData.h"

class YWebSocketOutputStream;

inline constexpr YResult kYResultWebSocketFrame = -150;

class YWebSocketInputStream : public YInputStream, public MStreamSocketInfo {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // The most a non-binary message may collect.
    static constexpr uint64_t kMaximumMessageLength = 1 << 20;

    // The answers to pings and closes go to `reply` (retained; null: none are sent).
    explicit YWebSocketInputStream(YInputStream* input, YWebSocketOutputStream* reply = nullptr);
    void* cast(YClassName name) const override;

    YResult read(void* buffer, uint64_t length, uint64_t* count) override;
    YResult waitForBytes(double seconds) override;
    YSmartPtr<MRunLoopSource> runLoopSource() override;
    // Cancels the underlying stream, then this one.
    void cancel() override;
    YSmartPtr<YSocket> socket() const override;

    // The opcode of the last complete non-binary message, its bytes copied into `into` (when
    // given), and the buffer emptied; 0.
    YResult takeFrame(int32_t* opcode, YMutableData* into);

private:
    enum State : int32_t { kHeader = 0, kBinary = 1, kText = 2, kOther = 3, kControl = 4 };

    YResult readHeader();
    YResult beginFrame();
    YResult readBinary(uint8_t* buffer, uint64_t length, uint64_t* count);
    YResult readCollected(uint64_t length);
    YResult readControl();
    YResult answerControl();
    void endFrame();
    YResult fail(YResult result);

    YSmartPtr<YInputStream> input_;
    YSmartPtr<YWebSocketOutputStream> reply_;
    int32_t state_ = kHeader;
    uint8_t header_[16] = {};
    uint32_t headerReceived_ = 0;
    uint32_t headerNeeded_ = 2;
    uint64_t remaining_ = 0;
    YWebSocketFrame::Header frame_;
    uint32_t maskPosition_ = 0;
    // The opcode of a fragmented data message in progress, 0 when none is.
    int32_t messageOpcode_ = 0;
    YSmartPtr<YMutableData> frameBuffer_ = YMutableData::data();
    int32_t frameOpcode_ = 0;
    uint8_t control_[YWebSocketFrame::kMaximumControlPayload] = {};
    uint64_t controlReceived_ = 0;
    // A final result (-1 for a broken frame, -103 after a close), 0 while the stream works.
    YResult final_ = 0;
};
