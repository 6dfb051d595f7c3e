#pragma once
// The state of one virtual connection: its number on the link, its ports, the bytes received and
// not read yet, and (for a listening handle) the connection requests waiting for accept. The
// dispatcher's reader thread fills it; the virtual socket over it reads and waits on it.

#include "RizuDuvadudova/Common/YRingBuffer.h"
#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <deque>
#include <mutex>

using YVirtualSocketState = int32_t;
inline constexpr YVirtualSocketState kYVirtualSocketStateNew = 0;
inline constexpr YVirtualSocketState kYVirtualSocketStateConnecting = 1;
inline constexpr YVirtualSocketState kYVirtualSocketStateConnected = 2;
inline constexpr YVirtualSocketState kYVirtualSocketStateClosed = 3;
inline constexpr YVirtualSocketState kYVirtualSocketStateListening = 4;
inline constexpr YVirtualSocketState kYVirtualSocketStateFailed = 5;

class YSocketHandleVirtual : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int64_t kReceiveCapacity = 131072;
    static constexpr size_t kRequestHeaderLength = 5;

    YSocketHandleVirtual();
    void* cast(YClassName name) const override;

    YVirtualSocketState state() const;
    YResult error() const;
    // Connecting only from new, connected from new or connecting, listening from new (else
    // "fail state" and -1); closed and failed from any state, each with its code. Every change
    // wakes the waiters.
    YResult changeState(YVirtualSocketState state, YResult error = 0);
    void fail(YResult error) { changeState(kYVirtualSocketStateFailed, error); }
    // Closing by the socket over it: waits end, and a delivery in progress stops.
    void cancel();
    bool isCancelled() const;

    uint16_t port() const;
    void setPort(uint16_t port);
    uint16_t peerPort() const;
    void setPeerPort(uint16_t port);
    uint16_t connectionNumber() const;
    void setConnectionNumber(uint16_t number);
    void setBacklog(int64_t backlog);

    // The socket's read: the failure in the failed state; buffered bytes: up to the capacity and
    // 0; none: -103 once closed, else -102.
    YResult read(void* buffer, uint64_t capacity, uint64_t* outCount);
    // While connecting, waits up to the time-out (negative: no limit) for the outcome: 0
    // connected, -101 still connecting, the failure, -3 when cancelled, -1 in other states.
    YResult waitForConnect(double timeout);
    // Waits up to the time-out for bytes (or, listening, for a connection request): 0 when there
    // are some, -102 when none came, -103 closed and empty, the failure, -3 when cancelled.
    YResult waitReadable(double timeout);
    bool hasBufferedBytes() const;

    // The reader's delivery, waiting for room as the socket reads: 0 when every byte is in, or
    // when the socket closed meanwhile (the rest is dropped); the failure when the handle failed.
    YResult deliver(const uint8_t* bytes, uint64_t length);

    // Listening: whether a request for the port finds room here.
    bool takesRequest(uint16_t port) const;
    void addPendingConnection(const uint8_t* header, YData* payload);
    // Whether a waiting request carries this connection number.
    bool hasPendingNumber(uint16_t number) const;
    // The oldest waiting request's connection number, taken out; false when none waits.
    bool takePendingConnection(uint16_t* outNumber);

private:
    // Waits on the event condition until the predicate holds, the deadline passes or the handle
    // is cancelled; the caller holds the lock.
    template <class Predicate>
    void waitForEvent(std::unique_lock<YMutexInline>& lock, double timeout, Predicate done);
    YResult readableAnswer() const;

    struct PendingConnection {
        uint8_t header[kRequestHeaderLength];
        YSmartPtr<YData> payload;
    };

    mutable YMutexInline mutex_;
    YConditionInline event_;
    YConditionInline space_;
    YVirtualSocketState state_ = kYVirtualSocketStateNew;
    YResult error_ = 0;
    YRingBuffer buffer_;
    std::deque<PendingConnection> pending_;
    int64_t backlog_ = -1;
    uint16_t port_ = 0;
    uint16_t peerPort_ = 0;
    bool cancelled_ = false;
    uint16_t connectionNumber_ = 0;
};
