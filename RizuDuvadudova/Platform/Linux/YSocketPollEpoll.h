#pragma once
// The poller over epoll, level-triggered, woken through an eventfd; its own timers are timerfds.
// epoll keeps one registration per descriptor, so the read and write events of a source are
// merged into one mask and changed together. Records: EPOLLIN gives 1, EPOLLOUT 2, EPOLLERR 4,
// and a hang-up that carries none of those gives 8.

#include "RizuDuvadudova/Platform/Linux/YSocketPoll.h"

#include <atomic>
#include <cstdint>
#include <unordered_map>

class YSocketPollEpoll : public YSocketPoll {
    Y_DECLARE_CLASS_NAME()
public:
    YSocketPollEpoll();
    ~YSocketPollEpoll() override;
    static YObject* create();

    void* cast(YClassName name) const override;

    bool canHandle(const YObject* source) const override;
    YResult addSource(MRunLoopSourceNative* source, int32_t events) override;
    YResult modifySource(MRunLoopSourceNative* source, int32_t events) override;
    YResult removeSource(MRunLoopSourceNative* source) override;
    YResult wait(YSocketPollEvent* events, int64_t capacity, int64_t* count, int64_t timeoutMicroseconds) override;
    bool canWakeUp() const override;
    int descriptor() const override;
    void wakeUp() override;
    bool supportsTimers() const override;
    YResult addTimer(uint64_t* identifier, bool repeats, void* userValue, double interval) override;
    YResult removeTimer(uint64_t identifier) override;

private:
    struct Watch {
        MRunLoopSourceNative* source;
        int32_t events;
    };
    // Applies a new mask for the descriptor (0 removes it); 0 or the failure.
    YResult apply(int descriptor, MRunLoopSourceNative* source, int32_t events);
    int32_t watchedEvents(int descriptor) const;
    // A timer's record, or none; the timer's expirations are drained, and a one-shot timer ends.
    bool takeTimer(uint64_t identifier, YSocketPollEvent* record);
    void closeTimer(uint64_t identifier);

    int epoll_ = -1;
    int wake_ = -1;
    std::atomic<bool> wakePending_{false};
    std::unordered_map<int, Watch> watches_;
    struct TimerWatch {
        int descriptor;
        bool repeats;
        void* userValue;
    };
    // epoll data: 0 is the wake descriptor, an odd value (id * 2 + 1) a timer, anything else the
    // source pointer, which is at least 2-aligned.
    std::unordered_map<uint64_t, TimerWatch> timers_;
    uint64_t nextTimerId_ = 1;
};
