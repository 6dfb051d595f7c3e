/*
 * Makes run loops through the class factory and keeps two of them for the whole process, shared
 * and main. Each has an atomic slot that processLoop fills on first use.
 */
#include "RizuDuvadudova/YRunLoop.h"

#include "RizuDuvadudova/YClassFactory.h"

#include <atomic>
#include <mutex>

const YClassName YRunLoop::kClassName = "YRunLoop";

void* YRunLoop::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YRunLoop> YRunLoop::create()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    if (!factory) return nullptr;
    return YCast<YRunLoop>(factory->createInstance(true, kClassName, 0));
}

namespace {

// Both loops live until the process ends: they are never released, so no exit-time destructor
// races a thread that still posts.
YSmartPtr<YRunLoop> processLoop(std::atomic<YRunLoop*>& slot)
{
    // The acquire pairs with the release store below, so a thread that sees the pointer also sees
    // the finished loop.
    if (YRunLoop* loop = slot.load(std::memory_order_acquire)) return loop;
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    // Checked again because another thread may have filled the slot during the wait; the lock
    // already gives the ordering.
    if (!slot.load(std::memory_order_relaxed)) {
        YSmartPtr<YRunLoop> loop = YRunLoop::create();
        // detach leaves the reference with the slot. After a failed create the slot stays null and
        // the next call tries again.
        if (loop) slot.store(loop.detach(), std::memory_order_release);
    }
    return slot.load(std::memory_order_relaxed);
}

std::atomic<YRunLoop*> gSharedRunLoop{nullptr};
std::atomic<YRunLoop*> gMainRunLoop{nullptr};

} // namespace

YSmartPtr<YRunLoop> YRunLoop::sharedRunLoop() { return processLoop(gSharedRunLoop); }
YSmartPtr<YRunLoop> YRunLoop::mainRunLoop() { return processLoop(gMainRunLoop); }
