#pragma once
// Watches one path and calls back when it is written to (for a folder: when entries change). The
// callbacks run on the run loop given to `start`, which must be the loop of the starting thread;
// stop on that same thread. Made with `create`.

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YObject.h"

class YRunLoop;
class YString;

class YFSChangeNotificator : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    ~YFSChangeNotificator() override;
    void* cast(YClassName name) const override;

    // A new, stopped notificator of this platform with no path and no callbacks.
    static YSmartPtr<YFSChangeNotificator> create();

    // Takes effect at the next start.
    void setPath(const YString* path);
    YSmartPtr<YString> path() const { return path_; }

    // 0 (also when started already), or the errno result. A null loop means the main run loop.
    virtual YResult start(YRunLoop* runLoop = nullptr) = 0;
    // Nothing when stopped; a stopped notificator can be started again.
    virtual void stop() = 0;
    virtual bool isStarted() const = 0;

    // Called with the notificator and the watched path, once per delivered change event.
    YCallback<YFSChangeNotificator*, YString*> onChange;

protected:
    YFSChangeNotificator() = default;
    void notifyChange();

    YSmartPtr<YString> path_;
};
