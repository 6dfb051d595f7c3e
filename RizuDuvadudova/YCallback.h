#pragma once
// A callback list: the bound methods that listeners added, called in the order added.
//
// The common form of add makes a posting method without executor, so such listeners run later
// on the main thread, in the order the events were raised, also when the event is raised there.
// The list takes no lock; its owner guards it. A method may add to or remove from the list while
// it is being called: removed methods stay alive until the outermost call has returned, and the
// count is read again after every method.

#include "RizuDuvadudova/YSelectorMethod.h"

#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

template <class... Args> class YCallback {
public:
    using Method = YSelectorMethod<Args...>;

    YCallback() = default;
    ~YCallback() { clear(); }
    YCallback(const YCallback&) = delete;
    YCallback& operator=(const YCallback&) = delete;

    // Appends a method; the list keeps it until it is removed or the list is cleared.
    void add(Method* method)
    {
        if (method) methods_.push_back(Entry{method, method->callTarget(), method->callMember()});
    }
    // Appends a posting method of target->method: calls reach it on the executor's loop, or on
    // the main thread when there is no executor.
    template <class Target, class Class>
        requires std::is_base_of_v<Class, Target>
    void add(Target* target, void (Class::*method)(Args...), YRunLoop* executor = nullptr)
    {
        add(YMakePostingSelectorMethod(target, method, executor));
    }
    // Appends a method that is called at once on the calling thread.
    template <class Target, class Class>
        requires std::is_base_of_v<Class, Target>
    void addSynchronous(Target* target, void (Class::*method)(Args...))
    {
        add(YMakeSelectorMethod(target, method));
    }

    // Calls every method in order with these arguments; object arguments hold one reference
    // each until the last method has returned.
    void call(Args... args)
    {
        [[maybe_unused]] std::tuple<YSelectorDetail::ArgumentHold<Args>...> holds{
            YSelectorDetail::ArgumentHold<Args>(args)...};
        ++callDepth_;
        for (size_t i = 0; i < methods_.size(); ++i) {
            // Read out before the call: the method may add to the list and move its entries.
            YObject* target = methods_[i].target;
            typename Method::CallMember member = methods_[i].member;
            (target->*member)(args...);
        }
        if (--callDepth_ == 0 && !retired_.empty()) retired_.clear();
    }

    // Removes every method bound to the object; the others keep their order. Calls already
    // posted by a removed method still run.
    void removeTarget(const void* object)
    {
        for (size_t i = 0; i < methods_.size();) {
            if (methods_[i].method->isTarget(object)) {
                retire(std::move(methods_[i].method));
                methods_.erase(methods_.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }

    void clear()
    {
        for (Entry& entry : methods_) retire(std::move(entry.method));
        methods_.clear();
    }

    uint64_t count() const { return methods_.size(); }
    bool isEmpty() const { return methods_.empty(); }

private:
    void retire(YSmartPtr<Method>&& method)
    {
        if (callDepth_ > 0) retired_.push_back(std::move(method));
        else method = nullptr;
    }

    // The method, and the pair that calls it (YSelectorMethod::callTarget): a synchronous method
    // of a library object is called straight on its target.
    struct Entry {
        YSmartPtr<Method> method;
        YObject* target;
        typename Method::CallMember member;
    };

    std::vector<Entry> methods_;
    // Removed while a call was running; released when the outermost call returns.
    std::vector<YSmartPtr<Method>> retired_;
    int32_t callDepth_ = 0;
};
