#pragma once
// A single handler that answers: the one listener an engine object asks for a decision or a
// value (a YSelectorMethodReturns of the same types), or none.
//
// Like YCallback it takes no lock; its owner guards it. The handler may replace or clear itself
// while it is being called: it stays alive until the call has returned.

#include "RizuDuvadudova/YSelectorMethodReturns.h"

#include <type_traits>

template <class R, class... Args> class YCallbackReturns {
public:
    using Method = YSelectorMethodReturns<R, Args...>;

    YCallbackReturns() = default;
    YCallbackReturns(const YCallbackReturns&) = delete;
    YCallbackReturns& operator=(const YCallbackReturns&) = delete;

    // Sets the handler, replacing the one before; null clears it.
    void set(Method* method) { method_ = method; }
    // Sets target->method, called at once on the calling thread.
    template <class Target, class Class>
        requires std::is_base_of_v<Class, Target>
    void set(Target* target, R (Class::*method)(Args...))
    {
        set(YMakeSelectorReturns(static_cast<Class*>(target), method));
    }
    void clear() { method_ = nullptr; }
    bool isSet() const { return method_ != nullptr; }
    // Clears the handler when it is bound to the object.
    void removeTarget(const void* object)
    {
        if (method_ && method_->isTarget(object)) method_ = nullptr;
    }

    // The handler's answer; a value-initialised R (0, false, null) when no handler is set.
    R call(Args... args) const
    {
        YSmartPtr<Method> method = method_;
        if (!method) return R();
        return method->perform(args...);
    }

private:
    YSmartPtr<Method> method_;
};
