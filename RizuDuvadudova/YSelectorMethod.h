#pragma once
// Bound methods over library objects.
//
// YSelectorMethod<Args...> is an argument-taking method: perform(args...) calls it. Three forms:
//   - synchronous (YMakeSelectorMethod): calls the target's method at once on the calling thread;
//   - posting (YMakePostingSelectorMethod): binds the arguments into a bound call and posts it to
//     a run loop, or to the main thread when no executor is given;
//   - bound (YMakeSelector, or bind on either form): a YSelectorWithTarget with every argument
//     stored (object arguments retained), ready for threads, timers and run loops.
//
// A bound method never owns its target. Whoever defers a call brackets it with retainTarget and
// releaseTarget; retainTarget fails for a target whose count has already reached 0 (it is being
// destroyed), and the deferred call is then dropped. Virtual methods are looked up when the call
// is made, so a bound virtual method reaches the target class's override.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "RizuDuvadudova/YSelector.h"
#include "RizuDuvadudova/YSelectorBase.h"
#include "RizuDuvadudova/YSelectorMethodReturns.h"

#include <tuple>
#include <type_traits>
#include <utility>

// A call of a method of a library object, with its arguments bound.
class YSelectorWithTarget : public YSelector {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

protected:
    YSelectorWithTarget() = default;
};

// Posts a bound call to a run loop, or to the main thread when the loop is null (YPerform.h).
void YPerformOnRunLoop(YSelector* selector, YRunLoop* runLoop, bool wait);

template <class... Args> class YSelectorMethod : public YSelectorBase {
public:
    using CallMember = void (YObject::*)(Args...);

    virtual void perform(Args... args) const = 0;
    // A new bound call with the same target and method and these arguments stored.
    virtual YSmartPtr<YSelector> bind(Args... args) const = 0;

    // (callTarget()->*callMember())(args...) makes the same call as perform(args...). A caller
    // that runs many methods in a row (a callback list) keeps the pair: for a synchronous method
    // of a library object it is that object and its member, which saves the dispatch through
    // the method object; every other form answers itself and its perform.
    YObject* callTarget() const { return callTarget_; }
    CallMember callMember() const { return callMember_; }

protected:
    YSelectorMethod() = default;
    void setDirectCall(YObject* target, CallMember member)
    {
        callTarget_ = target;
        callMember_ = member;
    }

private:
    void performFromPair(Args... args) { perform(args...); }

    YObject* callTarget_ = this;
    CallMember callMember_ = static_cast<CallMember>(&YSelectorMethod::performFromPair);
};

namespace YSelectorDetail {

// How a bound call stores one argument: object pointers retained, plain values by copy.
template <class A> struct Stored {
    using Type = std::decay_t<A>;
};
template <class A>
    requires kIsObjectPointer<A>
struct Stored<A> {
    using Type = YSmartPtr<std::remove_cv_t<std::remove_pointer_t<A>>>;
};

template <class T> const YObject* targetObject(T* target)
{
    if constexpr (std::is_base_of_v<YObject, std::remove_cv_t<T>>)
        return static_cast<const YObject*>(target);
    else
        return target ? target->object() : nullptr;
}

// The target part shared by every form over a library object.
template <class Target, class Method> class TargetHolder {
public:
    TargetHolder(Target* target, Method method) : target_(target), method_(method) {}

    bool isTarget(const void* object) const
    {
        return object && (object == target_ || object == targetObject(target_));
    }
    bool retainTarget() const
    {
        const YObject* object = targetObject(target_);
        return object && object->retainIfAlive();
    }
    void releaseTarget() const
    {
        if (const YObject* object = targetObject(target_)) object->release();
    }

    Target* target_;
    Method method_;
};

} // namespace YSelectorDetail

template <class Target, class Method, class... Args> class YSelectorWithTargetBound final : public YSelectorWithTarget {
public:
    template <class... Given>
    explicit YSelectorWithTargetBound(Target* target, Method method, Given&&... given)
        : holder_(target, method), arguments_(std::forward<Given>(given)...)
    {
    }

    void perform() const override { performWith(std::index_sequence_for<Args...>{}); }
    bool isTarget(const void* object) const override { return holder_.isTarget(object); }
    bool retainTarget() const override { return holder_.retainTarget(); }
    void releaseTarget() const override { holder_.releaseTarget(); }

private:
    template <size_t... I> void performWith(std::index_sequence<I...>) const
    {
        (holder_.target_->*holder_.method_)(static_cast<Args>(std::get<I>(arguments_))...);
    }

    YSelectorDetail::TargetHolder<Target, Method> holder_;
    std::tuple<typename YSelectorDetail::Stored<Args>::Type...> arguments_;
};

template <class Target, class Method, class... Args>
class YSelectorMethodSync final : public YSelectorMethod<Args...> {
public:
    YSelectorMethodSync(Target* target, Method method) : holder_(target, method)
    {
        // A member of a class with YObject as an ordinary base converts to a member of YObject;
        // called on the target (which is of that class) it reaches the same function, looked up
        // in the target's table at the call as before.
        using CallMember = typename YSelectorMethod<Args...>::CallMember;
        if constexpr (requires {
                          static_cast<YObject*>(target);
                          static_cast<CallMember>(method);
                      }) {
            if (target && method)
                this->setDirectCall(static_cast<YObject*>(target), static_cast<CallMember>(method));
        }
    }

    void perform(Args... args) const override
    {
        [[maybe_unused]] std::tuple<YSelectorDetail::ArgumentHold<Args>...> holds{
            YSelectorDetail::ArgumentHold<Args>(args)...};
        (holder_.target_->*holder_.method_)(args...);
    }
    YSmartPtr<YSelector> bind(Args... args) const override
    {
        return YMake<YSelectorWithTargetBound<Target, Method, Args...>>(holder_.target_, holder_.method_, args...);
    }
    bool isTarget(const void* object) const override { return holder_.isTarget(object); }
    bool retainTarget() const override { return holder_.retainTarget(); }
    void releaseTarget() const override { holder_.releaseTarget(); }

private:
    YSelectorDetail::TargetHolder<Target, Method> holder_;
};

template <class Target, class Method, class... Args>
class YSelectorMethodPost final : public YSelectorMethod<Args...> {
public:
    YSelectorMethodPost(Target* target, Method method, YRunLoop* executor)
        : holder_(target, method), executor_(executor)
    {
    }

    // Binds the arguments and posts the call; the run loop keeps the call and its target alive
    // until it has run.
    void perform(Args... args) const override
    {
        YSmartPtr<YSelector> call = bind(args...);
        YPerformOnRunLoop(call, executor_, false);
    }
    YSmartPtr<YSelector> bind(Args... args) const override
    {
        return YMake<YSelectorWithTargetBound<Target, Method, Args...>>(holder_.target_, holder_.method_, args...);
    }
    bool isTarget(const void* object) const override { return holder_.isTarget(object); }
    bool retainTarget() const override { return holder_.retainTarget(); }
    void releaseTarget() const override { holder_.releaseTarget(); }

private:
    YSelectorDetail::TargetHolder<Target, Method> holder_;
    YSmartPtr<YRunLoop> executor_;
};

// A bound call of target->method(args...), the arguments stored now.
template <class Target, class Class, class... Params, class... Given>
    requires std::is_base_of_v<Class, Target>
YSmartPtr<YSelector> YMakeSelector(Target* target, void (Class::*method)(Params...), Given&&... given)
{
    return YMake<YSelectorWithTargetBound<Class, void (Class::*)(Params...), Params...>>(
        static_cast<Class*>(target), method, std::forward<Given>(given)...);
}

// The synchronous form: perform calls the method at once on the calling thread.
template <class Target, class Class, class... Args>
    requires std::is_base_of_v<Class, Target>
YSmartPtr<YSelectorMethod<Args...>> YMakeSelectorMethod(Target* target, void (Class::*method)(Args...))
{
    return YMake<YSelectorMethodSync<Class, void (Class::*)(Args...), Args...>>(static_cast<Class*>(target),
                                                                                method);
}

// The posting form: perform posts a bound call to the executor, or to the main thread when the
// executor is null.
template <class Target, class Class, class... Args>
    requires std::is_base_of_v<Class, Target>
YSmartPtr<YSelectorMethod<Args...>> YMakePostingSelectorMethod(Target* target, void (Class::*method)(Args...),
                                                               YRunLoop* executor = nullptr)
{
    return YMake<YSelectorMethodPost<Class, void (Class::*)(Args...), Args...>>(static_cast<Class*>(target),
                                                                                method, executor);
}
