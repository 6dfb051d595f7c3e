#include "RizuDuvadudova/YNotificationCenter.h"

#include "RizuDuvadudova/YPerform.h"

#include <mutex>

const YClassName YNotificationEntry::kClassName = "YNotificationEntry";
const YClassName YNotificationCenter::kClassName = "YNotificationCenter";

void* YNotificationEntry::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void* YNotificationCenter::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YNotificationCenter> YNotificationCenter::defaultCenter()
{
    // Never released: it outlives every thread that may still post at exit.
    static YNotificationCenter* center = YMake<YNotificationCenter>().detach();
    return center;
}

void YNotificationCenter::addObserver(Callback* callback, YString* name, const YObject* sender)
{
    if (!callback || !name) return;
    std::lock_guard<YMutexInline> lock(mutex_);
    entries_.push_back(YMake<YNotificationEntry>(callback, name, sender));
}

void YNotificationCenter::removeObserver(const YObject* observer, const YString* name, const YObject* sender)
{
    std::vector<YSmartPtr<YNotificationEntry>> removed; // released after the lock
    std::lock_guard<YMutexInline> lock(mutex_);
    for (size_t i = 0; i < entries_.size();) {
        YNotificationEntry* entry = entries_[i];
        bool matches = entry->callback->isTarget(observer) && (!name || entry->name->isEqual(name)) &&
                       (!sender || entry->sender == sender);
        if (matches) {
            removed.push_back(std::move(entries_[i]));
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void YNotificationCenter::postNotificationName(YString* name, YObject* sender, YDictionary* userInfo)
{
    if (!name) return;
    postNotification(YMake<YNotification>(name, sender, userInfo));
}

void YNotificationCenter::postNotificationNameOnMainThread(YString* name, YObject* sender, YDictionary* userInfo)
{
    if (!name) return;
    YSmartPtr<YNotification> notification = YMake<YNotification>(name, sender, userInfo);
    YPerformOnMainThread(YMakeSelector(this, &YNotificationCenter::postNotification, notification.get()), false);
}

void YNotificationCenter::postNotification(YNotification* notification)
{
    if (!notification) return;
    YSmartPtr<YNotification> hold(notification);
    std::unique_lock<YMutexInline> lock(mutex_);
    // Positions are visited in order and the count is read again after each entry, so what an
    // observer changes during its call affects only the positions still to come.
    for (size_t i = 0; i < entries_.size(); ++i) {
        YNotificationEntry* entry = entries_[i];
        if (!entry->name->isEqual(notification->name())) continue;
        if (entry->sender && entry->sender != notification->sender()) continue;
        YSmartPtr<Callback> callback = entry->callback;
        if (!callback->retainTarget()) continue; // its observer is being destroyed
        lock.unlock();
        callback->perform(notification);
        lock.lock();
        callback->releaseTarget();
    }
}

uint64_t YNotificationCenter::observerCount() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return entries_.size();
}
