#pragma once
// An output stream that takes bytes into a ring buffer and sends them on to a destination stream
// from a writer thread of its own ("YDestStreamingBuffer"). Writers return as soon as their bytes
// are in the buffer and block only while it is full, so a slow network holds up the writer
// thread, not the caller.
//
// The first failure of the destination is kept: the stream counts as cancelled from then on,
// the failure listeners hear of it once, every later write returns it, and the bytes still held
// are never sent. Closing (close or cancel) closes the destination too, ends the thread and drops
// what was not sent; waits ended by it return -3.

#include "RizuDuvadudova/Common/YRingBuffer.h"
#include "RizuDuvadudova/MOutputStreamFlush.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "ZoduDideruz/Sockets/MDestStreamBuffer.h"

#include <cstdint>
#include <mutex>

class YThread;

class YDestStreamingBuffer : public YOutputStream, public MDestStreamBuffer, public MOutputStreamFlush {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    using FailureListeners = YCallback<YDestStreamingBuffer*, YResult>;

    // Over the destination (retained), with a ring buffer of the capacity rounded up to a power
    // of two (at least 8); the writer thread starts at once.
    YDestStreamingBuffer(YOutputStream* destination, int64_t capacity);
    ~YDestStreamingBuffer() override;
    void* cast(YClassName name) const override;

    // Copies every byte into the buffer, waiting for room as needed: 0, or the kept failure
    // (-3 once closed).
    YResult write(const void* bytes, uint64_t length) override;
    // The same for two byte ranges, one after the other, as one write: when both fit, the writer
    // thread finds them together (one send, one wake-up). With callerSends the writer thread is
    // not woken for the last bytes copied: the caller promises to call sendFromCaller next.
    YResult writeBoth(const void* first, uint64_t firstLength, const void* second, uint64_t secondLength,
                      bool callerSends = false);
    // Sends what the buffer holds from the calling thread, as far as the destination (a socket
    // output stream) takes it without waiting, unless the writer thread is sending already; the
    // writer thread sends the rest, and reports any failure. Never waits for the destination, so
    // a writer that finds the link idle needs no hand-off to the writer thread and back.
    void sendFromCaller();
    // Once: closes the destination, ends the writer thread and drops the bytes not sent.
    virtual void close();
    void cancel() override { close(); }

    virtual void setDestination(YOutputStream* destination);
    void setLowWater(int64_t bytes) override;
    int64_t freeSpace() override;
    int64_t capacity() override;
    // Waits until everything held has been sent, or the stream was closed or failed: 0, or the
    // kept failure.
    YResult flush() override;

    // 0 when at least the low-water mark is free (waiting up to `seconds` for it); -101 when the
    // time passed without enough room; -3 once cancelled; the kept failure once failed.
    YResult waitForSpace(double seconds);
    // The used part of the buffer in whole percent.
    uint32_t fillPercent();
    YResult status();

    // Called as (buffer, failure) on the writer thread when the destination fails. Guarded by
    // the stream: add listeners before bytes are written.
    FailureListeners& failureListeners() { return failureListeners_; }

private:
    void run();
    // The writer thread's reaction to a failed send, its last step, with the mutex held: keeps
    // the failure and tells the listeners (the mutex may be let go when it returns).
    void failAndEnd(YResult result, std::unique_lock<YMutexInline>& lock);

    YResult status_ = 0;
    YConditionInline spaceAvailable_;
    YSmartPtr<YOutputStream> destination_;
    YRingBuffer ring_;
    YSmartPtr<YThread> thread_;
    // Set while the writer thread or a caller sends the ring's first part outside the lock: one
    // sender at a time, and the part stays put until it is consumed.
    bool sending_ = false;
    // A failure a caller's send met, for the writer thread to report as its own.
    YResult callerFailure_ = 0;
    double lowWater_ = 1.0;
    FailureListeners failureListeners_;
    bool closed_ = false;
};
