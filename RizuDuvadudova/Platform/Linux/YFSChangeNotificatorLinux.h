#pragma once
// The change watcher over inotify: the inotify descriptor is watched by the run loop, and each
// change event read from it calls the callbacks once.

#include "RizuDuvadudova/YFSChangeNotificator.h"
#include "RizuDuvadudova/YFileHandle.h"
#include "RizuDuvadudova/YRunLoop.h"

class YFSChangeNotificatorLinux : public YFSChangeNotificator {
    Y_DECLARE_CLASS_NAME()
public:
    YFSChangeNotificatorLinux() = default;
    ~YFSChangeNotificatorLinux() override;
    void* cast(YClassName name) const override;

    YResult start(YRunLoop* runLoop = nullptr) override;
    void stop() override;
    bool isStarted() const override { return queue_ != nullptr; }

private:
    void onQueueEvent(YObject* source, int32_t events);
    // How many change events were pending; -1 once the queue failed.
    int64_t drainEvents();

    YSmartPtr<YFileHandle> queue_;
    YSmartPtr<YRunLoop> runLoop_;
    YSmartPtr<YRunLoop::SourceDelegate> delegate_;
};
