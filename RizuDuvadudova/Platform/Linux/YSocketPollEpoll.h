#pragma once
// The poller over epoll, woken through an eventfd. epoll keeps one registration per descriptor,
// so the read and write events of a source are merged into one mask and changed together.

#include "RizuDuvadudova/Platform/Linux/YSocketPoll.h"

#include <atomic>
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
    void wakeUp() override;

private:
    struct Watch {
        MRunLoopSourceNative* source;
        int32_t events;
    };
    // Applies a new mask for the descriptor (0 removes it); 0 or the failure.
    YResult apply(int descriptor, MRunLoopSourceNative* source, int32_t events);
    int32_t watchedEvents(int descriptor) const;

    int epoll_ = -1;
    int wake_ = -1;
    std::atomic<bool> wakePending_{false};
    std::unordered_map<int, Watch> watches_;
};
