#pragma once
// An ordered list of handlers of one event: every handler added is called, in the order of adding,
// with the event's arguments; adding one twice calls it twice. Handlers go only with the list.

#include <functional>
#include <utility>
#include <vector>

template <class... Args> class RdpDelegateList {
public:
    using Handler = std::function<void(Args...)>;

    void add(Handler handler) { handlers_.push_back(std::move(handler)); }
    void fire(Args... args) const
    {
        // By index: a handler may add another one while the list fires.
        for (size_t i = 0; i < handlers_.size(); ++i)
            handlers_[i](args...);
    }
    void clear() { handlers_.clear(); }
    size_t count() const { return handlers_.size(); }

private:
    std::vector<Handler> handlers_;
};
