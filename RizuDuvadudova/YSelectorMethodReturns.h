#pragma once
// A bound method with a result: the form of comparators and predicates.
//
// YSelectorMethodReturns<R, Args...> is the abstract method; its synchronous implementation calls
// the target's method at once on the calling thread, holding a fresh reference to every object
// argument for the duration of the call (so a method that drops the last other reference to an
// argument still sees a live object). Make one with YMakeSelectorReturns (target, &Class::method).

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YSelectorBase.h"

#include <cstdint>
#include <tuple>
#include <type_traits>

template <class R, class... Args> class YSelectorMethodReturns : public YSelectorBase {
public:
    virtual R perform(Args... args) const = 0;
};

// A comparator answers the order of two objects: negative when the first sorts before the
// second, zero when they sort alike, positive otherwise.
using YComparator = YSelectorMethodReturns<int64_t, const YObject*, const YObject*>;
// A predicate answers whether an object passes.
using YPredicate = YSelectorMethodReturns<bool, const YObject*>;

namespace YSelectorDetail {

template <class T> constexpr bool kIsObjectPointer = false;
template <class T>
constexpr bool kIsObjectPointer<T*> =
    std::is_base_of_v<YObject, std::remove_cv_t<T>> || std::is_base_of_v<MObject, std::remove_cv_t<T>>;

// Keeps one reference on an object argument while a call runs; plain values need nothing.
template <class A> struct ArgumentHold {
    explicit ArgumentHold(const A&) {}
};
template <class A>
    requires kIsObjectPointer<A>
struct ArgumentHold<A> {
    using Pointee = std::remove_cv_t<std::remove_pointer_t<A>>;
    explicit ArgumentHold(A argument) : held(const_cast<Pointee*>(argument)) {}
    YSmartPtr<Pointee> held;
};

template <class T> bool retainTarget(T* target)
{
    if (!target) return false;
    if constexpr (std::is_base_of_v<YObject, std::remove_cv_t<T>>)
        return static_cast<const YObject*>(target)->retainIfAlive();
    else
        return target->object()->retainIfAlive();
}
template <class T> void releaseTarget(T* target)
{
    if (target) YReleaseAny(const_cast<std::remove_cv_t<T>*>(target));
}

} // namespace YSelectorDetail

// The synchronous form over a method of a library object (or interface) of class Target.
template <class Target, class Method, class R, class... Args>
class YSelectorMethodReturnsSync final : public YSelectorMethodReturns<R, Args...> {
public:
    YSelectorMethodReturnsSync(Target* target, Method method) : target_(target), method_(method) {}

    R perform(Args... args) const override
    {
        [[maybe_unused]] std::tuple<YSelectorDetail::ArgumentHold<Args>...> holds{
            YSelectorDetail::ArgumentHold<Args>(args)...};
        return (target_->*method_)(args...);
    }

    bool isTarget(const void* object) const override { return object == target_; }
    bool retainTarget() const override { return YSelectorDetail::retainTarget(target_); }
    void releaseTarget() const override { YSelectorDetail::releaseTarget(target_); }

private:
    Target* target_;
    Method method_;
};

template <class Target, class R, class... Args>
YSmartPtr<YSelectorMethodReturns<R, Args...>> YMakeSelectorReturns(Target* target,
                                                                   R (Target::*method)(Args...))
{
    return YMake<YSelectorMethodReturnsSync<Target, R (Target::*)(Args...), R, Args...>>(target, method);
}

template <class Target, class R, class... Args>
YSmartPtr<YSelectorMethodReturns<R, Args...>> YMakeSelectorReturns(const Target* target,
                                                                   R (Target::*method)(Args...) const)
{
    return YMake<YSelectorMethodReturnsSync<const Target, R (Target::*)(Args...) const, R, Args...>>(target,
                                                                                                     method);
}
