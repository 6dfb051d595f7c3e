#pragma once
// An ordered list of handlers of one event: every handler added is called, in the order of adding,
// with the event's arguments; adding one twice calls it twice. Adding gives a token with which
// the one who added the handler takes it out again, so an object that goes before the list leaves
// nothing behind that points at it.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

template <class... Args> class RdpDelegateList {
public:
    using Handler = std::function<void(Args...)>;
    using Token = uint64_t;

    Token add(Handler handler)
    {
        handlers_.push_back({++lastToken_, std::move(handler)});
        return lastToken_;
    }
    // Takes out the handler the token was given for; a token already taken out, or cleared with
    // the list, changes nothing. A handler taken out while the list fires is not called after.
    void remove(Token token)
    {
        for (size_t i = 0; i < handlers_.size(); ++i) {
            if (handlers_[i].token != token) continue;
            if (firing_ > 0)
                handlers_[i].handler = nullptr;
            else
                handlers_.erase(handlers_.begin() + long(i));
            return;
        }
    }
    void fire(Args... args) const
    {
        // By index: a handler may add another one while the list fires.
        ++firing_;
        for (size_t i = 0; i < handlers_.size(); ++i)
            if (handlers_[i].handler) handlers_[i].handler(args...);
        --firing_;
    }
    void clear() { handlers_.clear(); }
    size_t count() const
    {
        size_t live = 0;
        for (const Entry& entry : handlers_) live += entry.handler ? 1 : 0;
        return live;
    }

private:
    struct Entry {
        Token token;
        Handler handler;
    };
    std::vector<Entry> handlers_;
    Token lastToken_ = 0;
    mutable int firing_ = 0;
};
