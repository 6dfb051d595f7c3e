#pragma once
// The event loop Avahi's client library runs on: its watches are sources of the main run loop
// and its timeouts timers of it, so every callback of the client, its browsers and resolvers
// arrives on the main thread. Made and used there only.

#include "RizuDuvadudova/YObject.h"

#include <avahi-common/watch.h>

#include <vector>

class YAvahiRunLoopPoll : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YAvahiRunLoopPoll();
    // Every watch and timeout still open is closed, so nothing calls back afterwards.
    ~YAvahiRunLoopPoll() override;
    void* cast(YClassName name) const override;

    // What the client library takes; valid while this object lives.
    const AvahiPoll* api() const { return &api_; }
    // Open watches and timeouts.
    size_t openCount() const { return watches_.size() + timeouts_.size(); }

    class Watch;
    class Timeout;

private:
    static AvahiWatch* watchNew(const AvahiPoll* api, int fd, AvahiWatchEvent events, AvahiWatchCallback callback,
                                void* userdata);
    static void watchUpdate(AvahiWatch* watch, AvahiWatchEvent events);
    static AvahiWatchEvent watchGetEvents(AvahiWatch* watch);
    static void watchFree(AvahiWatch* watch);
    static AvahiTimeout* timeoutNew(const AvahiPoll* api, const struct timeval* due, AvahiTimeoutCallback callback,
                                    void* userdata);
    static void timeoutUpdate(AvahiTimeout* timeout, const struct timeval* due);
    static void timeoutFree(AvahiTimeout* timeout);

    AvahiPoll api_{};
    // Retained while open; the library's handles are these objects.
    std::vector<YSmartPtr<Watch>> watches_;
    std::vector<YSmartPtr<Timeout>> timeouts_;
};
