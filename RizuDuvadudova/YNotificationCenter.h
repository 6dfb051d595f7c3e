#pragma once
// A process-wide publish-and-subscribe hub. Observers register a synchronous bound method for a
// name, optionally for one sender only; posting calls the matching observers on the posting
// thread, or later on the main thread. The center's lock is never held while an observer runs,
// so an observer may add, remove or post during its call. Observers are not retained: each
// removes its entries before it is destroyed (its destructor may do so; a post meanwhile skips
// an observer whose count has already reached 0).

#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YNotification.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YSelectorMethod.h"

#include <vector>

class YNotificationEntry : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    using Callback = YSelectorMethod<YNotification*>;
    YNotificationEntry(Callback* callback, YString* name, const YObject* sender)
        : name(name), callback(callback), sender(sender)
    {
    }
    void* cast(YClassName name) const override;

    YSmartPtr<YString> name;
    YSmartPtr<Callback> callback;
    const YObject* sender; // compared by identity, not retained
};

class YNotificationCenter : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    using Callback = YNotificationEntry::Callback;

    // The shared center, made on first use and kept until the process ends.
    static YSmartPtr<YNotificationCenter> defaultCenter();

    YNotificationCenter() = default;
    void* cast(YClassName name) const override;

    // Adds an entry; the same callback added twice is called twice. A null sender means any.
    void addObserver(Callback* callback, YString* name, const YObject* sender);
    // Removes the observer's entries, only those of the name and sender when given.
    void removeObserver(const YObject* observer, const YString* name, const YObject* sender);
    // Calls the matching observers now, on this thread.
    void postNotificationName(YString* name, YObject* sender, YDictionary* userInfo);
    // Calls them later on the main thread (also when called there).
    void postNotificationNameOnMainThread(YString* name, YObject* sender, YDictionary* userInfo);
    void postNotification(YNotification* notification);

    uint64_t observerCount() const;

private:
    mutable YMutexInline mutex_;
    std::vector<YSmartPtr<YNotificationEntry>> entries_;
};
