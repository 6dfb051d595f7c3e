#pragma once
// An input stream that reads ahead from its source on a reader thread of its own
// ("YStreamingBuffer") into a ring buffer and serves readers from it on any thread. It logs its
// fill level and throughput at most once a second.
//
// The source's end, like any failure, ends the reader thread; the bytes already buffered are
// still served, and once the ring is empty reads and waits answer that end (-103) or failure.

#include "RizuDuvadudova/Common/YRingBuffer.h"
#include "RizuDuvadudova/MStreamSeeking.h"
#include "RizuDuvadudova/YInputStream.h"

#include <cstdint>

class YThread;

class YStreamingBuffer : public YInputStream, public MStreamSeeking {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr uint64_t kChunkSize = 8192;

    // Over the source (retained), with a ring of the capacity rounded up to a power of two (at
    // least 8); the reader thread starts at once.
    YStreamingBuffer(YInputStream* source, int64_t capacity);
    ~YStreamingBuffer() override;
    void* cast(YClassName name) const override;

    // 0 while bytes are buffered; else waits up to `seconds` for some: -102 when none came,
    // -3 once cancelled, the source's end or failure once the reader has stopped.
    YResult waitForBytes(double seconds) override;
    // Never blocks: 0 with up to `length` buffered bytes (possibly none while the reader is
    // still running); the source's end or failure once it stopped and the ring is empty.
    YResult read(void* buffer, uint64_t length, uint64_t* count) override;
    // Cancels this stream and the source, and ends the reader thread.
    void cancel() override;
    void stop() { cancel(); }

    // The free part of the ring, in percent.
    double freePercent() const;

    // Forwarded to the source's seeking; -1 when it has none. The ring is not cleared.
    YResult seek(int64_t offset) override;
    int64_t position() override;
    int64_t seekToEnd() override;

private:
    void run();
    // Puts a chunk read from the source into the ring, waiting for room as readers take bytes.
    void store(const uint8_t* bytes, uint64_t length);
    void endReading(YResult result);
    void logStatus();
    MStreamSeeking* sourceSeeking() const;

    YConditionInline dataAvailable_;
    YSmartPtr<YInputStream> source_;
    YRingBuffer ring_;
    bool stopped_ = false;
    bool failed_ = false;
    YResult failure_ = 0;
    YSmartPtr<YThread> thread_;
    double lastStatusTime_ = 0;
    uint64_t bytesSinceStatus_ = 0;
    double readTimeSinceStatus_ = 0;
};
